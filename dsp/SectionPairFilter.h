#pragma once

// A fourth-order filter of two second-order sections that share b0 (also used as b2), b1 and
// a1 and differ in a2 and gain: y = gain x (b0 x (x + x2) + b1 x x1 - a1 x y1 - a2 x y2).
class SectionPairFilter
{
public:
    SectionPairFilter() = default;
    virtual ~SectionPairFilter() = default;

    void setCoefficients(float b0, float b1, float a1, float a2First, float a2Second, float gainFirst,
                         float gainSecond);
    void reset();

    // First section from src into dst, then the second in place over dst.
    // called on the audio thread; no allocation
    void processTo(const float* src, float* dst, int count);
    // Both passes in place. called on the audio thread; no allocation
    void processInPlace(float* buffer, int count);
    // Per sample both sections in turn on src[i], the result added to dst[i].
    // called on the audio thread; no allocation
    void processAdd(const float* src, float* dst, int count);

private:
    struct State
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };
    double section(State& s, double x, float a2, float gain) const;
    void pass(const float* src, float* dst, int count, State& s, float a2, float gain);

    float b0_ = 0.0f;
    float b1_ = 0.0f;
    float gainFirst_ = 1.0f;
    float gainSecond_ = 1.0f;
    float a1_ = 0.0f;
    float a2First_ = 0.0f;
    float a2Second_ = 0.0f;
    State first_;
    State second_;
};
