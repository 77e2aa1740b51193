#pragma once

#include "dsp/FFTSetup.h"
#include "framework/NChannelBuffer.h"

// A windowed magnitude analysis: channel 0 of the input, Blackman-windowed, through a complex
// FFT (divided by the size) into size magnitudes in channel 0 of magnitudes. The input's own lock
// hands blocks over from the thread that fills it.
class ComplexSpectrumBlock
{
public:
    // size: a power of two from 2 up; any other size gives a block that analyses nothing.
    explicit ComplexSpectrumBlock(int size);
    ~ComplexSpectrumBlock();
    ComplexSpectrumBlock(const ComplexSpectrumBlock&) = delete;
    ComplexSpectrumBlock& operator=(const ComplexSpectrumBlock&) = delete;

    // Analyses the input when its lock can be taken without waiting; otherwise does nothing.
    // No allocation.
    void analyse();

    int getSize() const { return size; }
    Tarsel::CNChannelBuffer& getInput() { return input; }
    const Tarsel::CNChannelBuffer& getMagnitudes() const { return magnitudes; }

    // The window the analysis applies: 0.42 - 0.5 cos(2 pi i / (n - 1)) + 0.08 cos(4 pi i / (n - 1)).
    static float blackman(int i, int n);

private:
    int size = 0;
    Tarsel::CNChannelBuffer input;
    Tarsel::CNChannelBuffer complexData;
    Tarsel::CNChannelBuffer magnitudes;
    FFTSetup fft;
};
