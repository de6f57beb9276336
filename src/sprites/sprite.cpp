#include "sprites/sprite.h"

#include <algorithm>
#include <string>

#include "sprites/errors.h"
#include "sprites/sprite_engine.h"

namespace vv {

TSprite::TSprite(TSprite* parent) : parent_(parent) {
    if (parent) {
        engine_ = parent->engine_ ? parent->engine_ : dynamic_cast<TSpriteEngine*>(parent);
        if (engine_) ++engine_->SpriteCount;
    }
}

TSprite::~TSprite() {
    life_.reset(); // references see the sprite gone before its children go
    FreeChildren();
    if (engine_) {
        --engine_->SpriteCount;
        if (dead_) {
            auto& dead = engine_->deadList_;
            auto it = std::find(dead.rbegin(), dead.rend(), this);
            if (it != dead.rend()) dead.erase(std::next(it).base());
        }
    }
}

namespace {
// A sprite may stand anywhere a message put it: its edges stop at the ends of
// the 32-bit range rather than wrap round to the other side.
int32_t Saturated(double v) {
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}
} // namespace

TRect TSprite::GetBounds() const {
    const double left = WorldX(), top = WorldY();
    return {Saturated(left), Saturated(top), Saturated(left + Width), Saturated(top + Height)};
}

double TSprite::WorldX() const {
    return parent_ ? X + parent_->WorldX() : X;
}
double TSprite::WorldY() const {
    return parent_ ? Y + parent_->WorldY() : Y;
}

void TSprite::SetZ(int32_t z) {
    if (z == z_) return;
    z_ = z;
    if (parent_ && adopted_) {
        auto& order = parent_->drawOrder_;
        order.erase(std::find(order.begin(), order.end(), this));
        parent_->InsertDrawOrder(this);
    }
}

void TSprite::InsertDrawOrder(TSprite* child) {
    // Binary search that lands before every sibling of equal Z, so among
    // equal Z the newest is drawn first (beneath).
    int low = 0, high = int(drawOrder_.size()) - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (int64_t(drawOrder_[size_t(mid)]->z_) - child->z_ < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    drawOrder_.insert(drawOrder_.begin() + low, child);
}

void TSprite::Adopt(std::unique_ptr<TSprite> child) {
    TSprite* raw = child.get();
    children_.push_back(std::move(child));
    InsertDrawOrder(raw);
    raw->adopted_ = true;
}

std::unique_ptr<TSprite> TSprite::Detach(TSprite* child) {
    // Recent sprites are the ones most often freed: search from the back.
    for (size_t i = children_.size(); i-- > 0;) {
        if (children_[i].get() == child) {
            std::unique_ptr<TSprite> owned = std::move(children_[i]);
            children_.erase(children_.begin() + std::ptrdiff_t(i));
            drawOrder_.erase(std::find(drawOrder_.begin(), drawOrder_.end(), child));
            if (children_.empty()) {
                children_.shrink_to_fit();
                drawOrder_.shrink_to_fit();
            }
            child->adopted_ = false;
            return owned;
        }
    }
    return nullptr;
}

void TSprite::FreeChildren() {
    while (!children_.empty())
        Detach(children_.back().get()).reset();
}

TSprite* TSprite::Child(int index) const {
    if (index < 0 || index >= int(children_.size()))
        throw ESpriteError("Index of the list exceeds the range. (" + std::to_string(index) + ")");
    return children_[size_t(index)].get();
}

void TSprite::Kill() {
    if (!engine_ || dead_) return;
    dead_ = true;
    engine_->deadList_.push_back(this);
}

void TSprite::MoveTree(int moveCount) {
    if (!CanMove) return;
    Step(moveCount);
    const size_t count = children_.size(); // sprites made during the move wait for the next one
    for (size_t i = 0; i < count && i < children_.size(); ++i)
        children_[i]->MoveTree(moveCount);
}

int TSprite::CheckHits() {
    if (!engine_ || dead_ || !CanCollide) return 0;
    TSpriteEngine* e = engine_;
    e->HitCount = 0;
    e->HitStop = false;
    e->HitRect = GetBounds();
    e->HitSprite = this;
    const size_t count = e->children_.size();
    for (size_t i = 0; i < count && i < e->children_.size(); ++i)
        HitTest(e->children_[i].get());
    return e->HitCount;
}

void TSprite::HitTest(TSprite* c) {
    TSpriteEngine* e = engine_;
    if (!c->CanCollide) return;
    if (c != this && OverlapRect(c->GetBounds(), e->HitRect) && AcceptsHit(c) && c->AcceptsHit(this)) {
        ++e->HitCount;
        Collide(c, e->HitStop);
        if (!CanCollide || dead_) e->HitStop = true;
    }
    if (e->HitStop) return;
    const size_t count = c->children_.size();
    for (size_t i = 0; i < count && i < c->children_.size(); ++i)
        HitTest(c->children_[i].get());
}

void TSprite::DrawTree() {
    if (!Visible) return;
    if (engine_ && OverlapRect(GetBounds(), engine_->SurfaceRect)) {
        Render();
        ++engine_->DrawCount;
    }
    for (size_t i = 0; i < drawOrder_.size(); ++i)
        drawOrder_[i]->DrawTree();
}

const std::shared_ptr<char>& TSprite::LifeToken() {
    if (!life_) life_ = std::make_shared<char>(0);
    return life_;
}

// ---------------------------------------------------------------- engine

TSpriteEngine::TSpriteEngine(EngineOwner* owner) : TSprite(nullptr), Owner(owner) {}

// The sprites go first, while the dead list and counters they report to
// still exist.
TSpriteEngine::~TSpriteEngine() {
    FreeChildren();
}

void TSpriteEngine::FreeDead() {
    while (!deadList_.empty()) {
        TSprite* sprite = deadList_.back();
        std::unique_ptr<TSprite> owned = sprite->parent_ ? sprite->parent_->Detach(sprite) : nullptr;
        if (!owned) {
            deadList_.pop_back(); // not in the tree, so not ours to free
            continue;
        }
        owned.reset(); // its destructor takes it off the dead list
    }
}

void TSpriteEngine::SetSurface(SDL_Surface* surface) {
    Surface = surface;
    if (surface) {
        SurfaceRect = {0, 0, surface->w, surface->h};
        Width = surface->w;
        Height = surface->h;
    } else {
        SurfaceRect = {};
    }
}

void TSpriteEngine::Draw() {
    DrawCount = 0;
    DrawTree();
}

void TDXSpriteEngine::Draw() {
    if (!DXDraw || !DXDraw->CanDraw()) return;
    if (engine_->Surface != DXDraw->Back()) engine_->SetSurface(DXDraw->Back());
    engine_->Draw();
}

} // namespace vv
