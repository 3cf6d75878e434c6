/*
 * Reads the layout of a sampled function's dictionary and evaluates the function from its packed
 * sample table. ReadSampledLayout must run first: it fills size, bitsPerSample, encode and decode,
 * and returns how many sample bytes the table needs. EvalSampled maps each input through Domain
 * and Encode onto the sample grid, blends the 2^m surrounding grid points, and maps the result
 * through Decode. Sample reads values most significant bit first.
 */
#include "Resources/FunctionKinds.h"

#include <cmath>

#include "Pdf/Limits.h"
#include "Pdf/PdfObj.h"
#include "Resources/PdfPageTree.h"

namespace pdffunction {

namespace {

// Sample `index` (counted in values, outputs interleaved) as an unsigned number of
// bitsPerSample bits; beyond the data, 0.
double Sample(const PdfFunction& f, uint64_t index)
{
    const uint64_t bps = (uint64_t)f.bitsPerSample;
    // Values are packed with no padding: with 12 bits per sample, index 1 starts at bit 12, that
    // is, bit 4 of byte 1.
    uint64_t bit = index * bps;
    uint64_t v = 0;
    for (uint64_t i = 0; i < bps; i++, bit++) {
        uint64_t byte = bit / 8;
        unsigned b = byte < f.samples.size() ? (f.samples[byte] >> (7 - bit % 8)) & 1 : 0;
        v = (v << 1) | b;
    }
    return (double)v;
}

}  // namespace

// The sizes, encoding and decoding of a sampled function; the bytes of samples its table
// takes, or -1 when the dictionary does not hold up.
long long ReadSampledLayout(Loader* L, PdfObj* dict, PdfFunction* f)
{
    if (f->range.empty() || f->inputs > FUNCTION_MAX_SAMPLED_INPUTS)
        return -1;
    std::vector<double> size;
    if (!Numbers(L->pages, dict, "Size", &size, FUNCTION_MAX_SAMPLED_INPUTS) ||
        (int)size.size() != f->inputs)
        return -1;
    // The count starts at the number of outputs, so it counts values rather than grid points: Size
    // [2 3] with 3 outputs gives 18.
    uint64_t count = (uint64_t)f->outputs;
    for (double s : size) {
        if (s < 1 || s > FUNCTION_MAX_SAMPLES || s != std::floor(s))
            return -1;
        count *= (uint64_t)s;
        if (count > FUNCTION_MAX_SAMPLES)
            return -1;
        f->size.push_back((int)s);
    }
    PdfNumber bps;
    PdfKey bk("BitsPerSample");
    L->pages->GetNumber(bps, &bk, dict);
    switch (bps.value) {
    case 1: case 2: case 4: case 8: case 12: case 16: case 24: case 32: break;
    default: return -1;
    }
    f->bitsPerSample = bps.value;
    if (!Numbers(L->pages, dict, "Encode", &f->encode, 2 * FUNCTION_MAX_SAMPLED_INPUTS) ||
        (int)f->encode.size() != 2 * f->inputs) {
        // Without a usable Encode, each input spans its whole grid, 0 to Size-1.
        f->encode.clear();
        for (int s : f->size) {
            f->encode.push_back(0);
            f->encode.push_back(s - 1);
        }
    }
    if (!Numbers(L->pages, dict, "Decode", &f->decode, 2 * FUNCTION_MAX_COMPONENTS) ||
        (int)f->decode.size() != 2 * f->outputs)
        f->decode = f->range;
    // Rounded up to whole bytes: 18 values of 12 bits are 216 bits, 27 bytes.
    return (long long)((count * (uint64_t)f->bitsPerSample + 7) / 8);
}

void EvalSampled(const PdfFunction& f, const double* in, double* out)
{
    const int m = f.inputs;
    int lo[FUNCTION_MAX_SAMPLED_INPUTS];
    double frac[FUNCTION_MAX_SAMPLED_INPUTS];
    for (int i = 0; i < m; i++) {
        double e = Interpolate(in[i], f.domain[2 * i], f.domain[2 * i + 1], f.encode[2 * i],
                               f.encode[2 * i + 1]);
        e = Clip(e, 0, f.size[i] - 1);
        lo[i] = (int)std::floor(e);
        // Only an input clipped to the last grid point reaches this, leaving frac 0 there.
        if (lo[i] >= f.size[i] - 1)
            lo[i] = f.size[i] - 1;
        frac[i] = e - lo[i];
    }
    // The largest raw sample, such as 255 for 8 bits, which Decode maps to its upper end.
    const double maxSample = std::ldexp(1.0, f.bitsPerSample) - 1;
    for (int j = 0; j < f.outputs; j++) {
        double sum = 0;
        // Every corner of the cell around the point, weighted by its nearness.
        for (unsigned corner = 0; corner < (1u << m); corner++) {
            double w = 1;
            uint64_t index = 0, stride = 1;
            for (int i = 0; i < m; i++) {
                bool up = corner & (1u << i);
                // An upper corner at the last grid point stays on it, where its weight frac is 0.
                int pos = lo[i] + (up && lo[i] < f.size[i] - 1 ? 1 : 0);
                w *= up ? frac[i] : 1 - frac[i];
                index += (uint64_t)pos * stride;
                stride *= (uint64_t)f.size[i];
            }
            if (w != 0)
                sum += w * Sample(f, index * (uint64_t)f.outputs + (uint64_t)j);
        }
        out[j] = Interpolate(sum, 0, maxSample, f.decode[2 * j], f.decode[2 * j + 1]);
    }
}

}  // namespace pdffunction
