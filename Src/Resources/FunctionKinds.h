// What the files of the function kinds share: the type codes, the arithmetic helpers every
// kind evaluates with, and each kind's reading and evaluation, which Functions.cpp calls
// from its loader and its evaluation. Only those files include it.
#ifndef VARDEX_RESOURCES_FUNCTIONKINDS_H
#define VARDEX_RESOURCES_FUNCTIONKINDS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Resources/Functions.h"

class PdfObj;
class PdfPageTree;

namespace pdffunction {

enum {
    FN_SAMPLED = 0,
    FN_EXPONENTIAL = 2,
    FN_STITCHING = 3,
    FN_CALCULATOR = 4
};

// v, or 0 when it is not finite.
double Finite(double v);
// v held to [lo, hi]; lo for NaN.
double Clip(double v, double lo, double hi);
// x in [x0, x1] mapped linearly onto [y0, y1]; y0 when the source interval is empty.
double Interpolate(double x, double x0, double x1, double y0, double y1);

// The numbers of `key` (a reference is followed); false when absent, not an array of finite
// numbers, or longer than `most`.
bool Numbers(PdfPageTree* pages, PdfObj* dict, const char* key, std::vector<double>* out,
             size_t most);
// Intervals are pairs of numbers, each a lower bound not above its upper bound.
bool Pairs(const std::vector<double>& v);

// One loading of a function tree: the functions it holds are loaded through the same one.
struct Loader {
    PdfPageTree* pages;
    std::vector<int> active;  // object numbers being parsed, outermost first
};
// The function `value` names, `depth` levels down the tree (Functions.cpp).
FunctionRef Load(Loader* L, PdfObj* value, int depth);

// The reading of each kind fills in what Domain and Range left to it; false when the
// dictionary does not hold up. Each evaluation takes inputs already clipped to Domain and
// gives f.outputs values, before Range is applied.

// Sampled functions (SampledFunction.cpp). The sizes, encoding and decoding; the bytes of
// samples the table takes, or -1.
long long ReadSampledLayout(Loader* L, PdfObj* dict, PdfFunction* f);
void EvalSampled(const PdfFunction& f, const double* in, double* out);

// Exponential functions (ExponentialFunction.cpp).
bool ReadExponential(Loader* L, PdfObj* dict, PdfFunction* f);
void EvalExponential(const PdfFunction& f, const double* in, double* out);

// Stitching functions (StitchingFunction.cpp): their parts are loaded one level down. The
// evaluation gives -1 when the piece's does, else the number of outputs.
bool ReadStitching(Loader* L, PdfObj* dict, PdfFunction* f, int depth);
int EvalStitching(const PdfFunction& f, const double* in, double* out, FunctionWork* work);

// Calculator programs (CalculatorFunction.cpp). The program text, "{" to its "}", compiled
// into straight-line code with forward jumps; false when it does not compile or exceeds the
// program limits.
bool CompileCalculator(const uint8_t* data, size_t size, std::vector<PsInstr>* code);
// Runs f's program on the inputs (already clipped to Domain) into f.outputs values; false
// when the program fails (a stack error, a wrong or out-of-range operand) or leaves too few.
bool RunCalculator(const PdfFunction& f, const double* in, double* out);

}  // namespace pdffunction

#endif
