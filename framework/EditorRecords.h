#pragma once
// Records that cross between the host adapters and the GUI library's editors. They stay plain
// values: the operations below neither allocate nor fail.

#include <cstdint>

// A point, an offset (added to coordinates) or a size (x the width, y the height).
struct CPoint2D
{
    double x = 0;
    double y = 0;
};

// Left, top, right and bottom in pixels; x grows to the right, y downwards, right and bottom
// are exclusive. A rectangle whose right is not above its left, or whose bottom is not below its
// top, is empty.
struct CRectangle
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    // Moves all four edges by d; returns this.
    CRectangle& offset(const CPoint2D* d);
    // Left and top become p; right and bottom stay (use with setSize to place a size).
    void setTopLeft(const CPoint2D* p);
    // Right and bottom become left and top plus the size.
    void setSize(const CPoint2D* size);
    CPoint2D* getTopLeft(CPoint2D* out) const;
    CPoint2D* getTopRight(CPoint2D* out) const;
    CPoint2D* getBottomLeft(CPoint2D* out) const;
    CPoint2D* getCenter(CPoint2D* out) const;
    // Left and top edges inside, right and bottom outside.
    bool pointInside(const CPoint2D* p) const;
    bool isEmpty() const;
    // Every edge of inner on or inside this one's.
    bool contains(const CRectangle* inner) const;
    // The two share an area (edges that only touch do not).
    bool overlaps(const CRectangle* other) const;
    // The overlap; an empty overlap keeps zero width or height, never a negative size.
    void intersect(const CRectangle* other);
    // The bounding rectangle of both; an empty rectangle takes part like any other.
    void unite(const CRectangle* other);
    // Moves this into the bounds by the least shift (left and top edges win when the rectangle
    // is larger than the bounds) and returns the shift.
    CPoint2D* keepInside(CPoint2D* shift, const CRectangle* bounds);
    // Moves every edge the factor of the way to the target's edge; an edge within about 0.71
    // pixels snaps onto it, so repeated calls end exactly on the target.
    void approach(const CRectangle* target, float factor);
};

// A key event. The virtual key is in the VST 2 key numbering; modifiers: Shift 1, Alt 2,
// Control 8, and 4 for a host's separate Control key.
struct KeyStroke
{
    int32_t character = 0; // a single-byte character, or 0
    uint8_t virtualKey = 0;
    uint8_t modifiers = 0;
};
