// The floor the game is measured against: a plain SDL program that shows
// 800 x 600 frames every 16 ms, each made the way the game makes its own
// (clear, an opaque background, 36 colour-keyed sprites), and presents them
// through one of the two paths the game can take:
//   texture  a renderer (vertical sync asked for) and a streaming texture
//   surface  the window's own surface, no renderer at all
// With --output WxH the window has that size and the picture is scaled to
// fill it, as in full screen (linear filtering on both paths).
// Nothing else: no fonts, no sound, no packages. It prints the frames shown
// and the seconds it ran when it ends (after --frames N, or on a signal).
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr Uint32 kFrameMs = 16;
constexpr int kSprites = 36;

volatile std::sig_atomic_t quit = 0;

// A sea-like gradient with some texture, so the blit copies real pixels.
SDL_Surface* MakeBackground() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < kWidth; ++x) {
            const Uint32 wave = Uint32((x * 7 + y * 3) % 32);
            row[x] = (Uint32(10 + wave) << 16) | (Uint32(40 + y / 6) << 8) | Uint32(90 + y / 5 + wave);
        }
    }
    return s;
}

// An ellipse of colour on a black key, about the size of the game's fish.
SDL_Surface* MakeSprite(int w, int h, Uint32 colour) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
            row[x] = dx * dx + dy * dy <= 1.0 ? colour + Uint32((x ^ y) & 15) : 0;
        }
    }
    SDL_SetColorKey(s, SDL_TRUE, 0);
    return s;
}

struct Presenter {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;

    bool Open(bool throughTexture, int w, int h) {
        window =
            SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
        if (!window) return false;
        if (!throughTexture) return SDL_GetWindowSurface(window) != nullptr;
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) return false;
        texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
        if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        return texture != nullptr;
    }
    void Present(SDL_Surface* back) {
        if (texture) {
            SDL_UpdateTexture(texture, nullptr, back->pixels, back->pitch);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            return;
        }
        SDL_Surface* shown = SDL_GetWindowSurface(window);
        if (shown->w == back->w && shown->h == back->h)
            SDL_BlitSurface(back, nullptr, shown, nullptr);
        else
            SDL_SoftStretchLinear(back, nullptr, shown, nullptr);
        SDL_UpdateWindowSurface(window);
    }
};

} // namespace

int main(int argc, char** argv) {
    bool throughTexture = true;
    long frames = -1;
    int outW = kWidth, outH = kHeight;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--present" && i + 1 < argc) {
            const std::string p = argv[++i];
            if (p != "texture" && p != "surface") {
                std::fprintf(stderr, "--present takes texture or surface\n");
                return 2;
            }
            throughTexture = p == "texture";
        } else if (a == "--output" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &outW, &outH) != 2 || outW < 1 || outH < 1) {
                std::fprintf(stderr, "--output takes WxH\n");
                return 2;
            }
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: %s [--present texture|surface] [--output WxH] [--frames N]\n",
                         argv[0]);
            return 2;
        }
    }
    std::signal(SIGTERM, [](int) { quit = 1; });
    std::signal(SIGINT, [](int) { quit = 1; });

    // SDL would otherwise back the window surface with a GL texture of its own.
    if (!throughTexture) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    Presenter out;
    if (!out.Open(throughTexture, outW, outH)) {
        std::fprintf(stderr, "cannot open the window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* back = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* background = MakeBackground();
    static const int kSizes[6][2] = {{48, 32}, {64, 40}, {96, 56}, {128, 72}, {160, 90}, {200, 110}};
    std::vector<SDL_Surface*> sprites;
    for (int i = 0; i < kSprites; ++i)
        sprites.push_back(MakeSprite(kSizes[i % 6][0], kSizes[i % 6][1], 0x30A050u + Uint32(i) * 0x050300u));

    const Uint32 start = SDL_GetTicks();
    long shown = 0;
    while (!quit && (frames < 0 || shown < frames)) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = 1;
        SDL_FillRect(back, nullptr, 0);
        SDL_BlitSurface(background, nullptr, back, nullptr);
        for (int i = 0; i < kSprites; ++i) {
            const int span = kWidth + sprites[size_t(i)]->w;
            SDL_Rect at{int((shown * (1 + i % 4) + i * 97) % span) - sprites[size_t(i)]->w,
                        40 + (i * 53) % 480, 0, 0};
            SDL_BlitSurface(sprites[size_t(i)], nullptr, back, &at);
        }
        out.Present(back);
        ++shown;
        // Paced like the game's frame timer: one frame per 16 ms, never caught up.
        const Uint32 due = start + Uint32(shown) * kFrameMs, now = SDL_GetTicks();
        if (due > now) SDL_Delay(due - now);
    }
    const double seconds = (SDL_GetTicks() - start) / 1000.0;
    std::printf("%ld frames in %.2f s\n", shown, seconds);
    SDL_Quit();
    return 0;
}
