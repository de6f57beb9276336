#pragma once
// The sprite tree. Every on-screen object is a TSprite owned by its parent;
// the engine is the root. Sprites are made with Spawn, retired with Kill and
// freed by the engine's FreeDead between the move and the draw of a frame.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "sprites/rect.h"

namespace vv {

class TSpriteEngine;
template <class T> class SpriteRef;

class TSprite {
  public:
    explicit TSprite(TSprite* parent);
    virtual ~TSprite();
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    // Virtual operations, in this slot order.
    // Called on the sweeping sprite for each sprite it hits; `stop` is the
    // engine's HitStop.
    virtual void Collide(TSprite* other, bool& stop) {}
    virtual void Render() {}
    virtual void Step(int moveCount) {}
    virtual TRect GetBounds() const;
    virtual bool AcceptsHit(TSprite* other) { return true; }

    TSpriteEngine* Engine() const { return engine_; }
    TSprite* Parent() const { return parent_; }
    bool IsDead() const { return dead_; }

    bool CanCollide = true;
    bool CanMove = true;
    bool Visible = true;
    int32_t X = 0, Y = 0; // relative to the parent
    int32_t Width = 0, Height = 0;

    int32_t Z() const { return z_; }
    void SetZ(int32_t z);

    double WorldX() const;
    double WorldY() const;

    // Queues the sprite on the engine's dead list; it is freed by FreeDead.
    void Kill();
    // Steps this sprite, then its children; a child added meanwhile waits
    // for the next move.
    void MoveTree(int moveCount);
    // Sweeps the engine's sprites for overlaps with this one, calling Collide
    // for each hit; returns the number of hits.
    int CheckHits();
    // Renders this sprite if it overlaps the surface, then its children in Z
    // order.
    void DrawTree();

    int ChildCount() const { return int(children_.size()); }
    // ESpriteError("Index of the list exceeds the range. (%d)") out of range.
    TSprite* Child(int index) const;
    void FreeChildren();

  private:
    friend class TSpriteEngine;
    template <class T> friend class SpriteRef;
    template <class T, class... Args> friend T* Spawn(TSprite* parent, Args&&... args);

    void Adopt(std::unique_ptr<TSprite> child);
    std::unique_ptr<TSprite> Detach(TSprite* child);
    void InsertDrawOrder(TSprite* child);
    void HitTest(TSprite* candidate);
    const std::shared_ptr<char>& LifeToken();

    TSpriteEngine* engine_ = nullptr;
    TSprite* parent_ = nullptr;
    bool dead_ = false;
    bool adopted_ = false;
    int32_t z_ = 0;
    std::vector<std::unique_ptr<TSprite>> children_; // creation order
    std::vector<TSprite*> drawOrder_;                // Z ascending, newest first among equals
    std::shared_ptr<char> life_;                     // made when the first SpriteRef asks
};

// Makes a sprite of kind T under `parent` (T's constructor takes the parent
// first) and hands it to the tree, which owns it from then on.
template <class T, class... Args> T* Spawn(TSprite* parent, Args&&... args) {
    auto sprite = std::make_unique<T>(parent, std::forward<Args>(args)...);
    T* raw = sprite.get();
    parent->Adopt(std::move(sprite));
    return raw;
}

// A reference to a sprite that knows when the sprite has been freed. Hold
// these, never raw pointers, across frames.
template <class T> class SpriteRef {
  public:
    SpriteRef() = default;
    SpriteRef(T* sprite) : ptr_(sprite) { // NOLINT: implicit from a pointer is the point
        if (sprite) life_ = static_cast<TSprite*>(sprite)->LifeToken();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> SpriteRef(const SpriteRef<U>& other)
        : ptr_(other.get()), life_(other.life_) {}

    // The sprite, or null once it has been freed.
    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    friend bool operator==(const SpriteRef& a, const SpriteRef& b) { return a.get() == b.get(); }

  private:
    template <class U> friend class SpriteRef;
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

} // namespace vv
