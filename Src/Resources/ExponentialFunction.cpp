/*
 * Reads and evaluates the one-input exponential function. ReadExponential takes C0, C1 and N from
 * the dictionary, defaulting to [0], [1] and a straight ramp, and sets the output count to C0's
 * size. EvalExponential then maps x to c0 + x^N·(c1 − c0) for each output.
 */
#include "Resources/FunctionKinds.h"

#include <cmath>

#include "Pdf/Limits.h"
#include "Pdf/PdfObj.h"
#include "Resources/PdfPageTree.h"

namespace pdffunction {

bool ReadExponential(Loader* L, PdfObj* dict, PdfFunction* f)
{
    if (f->inputs != 1)
        return false;
    if (!Numbers(L->pages, dict, "C0", &f->c0, FUNCTION_MAX_COMPONENTS))
        f->c0 = {0};
    if (!Numbers(L->pages, dict, "C1", &f->c1, FUNCTION_MAX_COMPONENTS))
        f->c1 = {1};
    if (f->c0.empty() || f->c0.size() != f->c1.size())
        return false;
    PdfReal n;
    PdfKey nk("N");
    n.value = 1;  // a straight ramp when N is missing
    L->pages->GetReal(n, &nk, dict);
    if (!std::isfinite(n.value))
        return false;
    f->exponent = n.value;
    // Without a Range the outputs follow C0; with one, Range must name exactly as many outputs as
    // C0 has entries.
    if (f->range.empty())
        f->outputs = (int)f->c0.size();
    return f->outputs == (int)f->c0.size();
}

void EvalExponential(const PdfFunction& f, const double* in, double* out)
{
    double t = std::pow(in[0], f.exponent);
    for (int j = 0; j < f.outputs; j++)
        out[j] = Finite(f.c0[j] + t * (f.c1[j] - f.c0[j]));
}

}  // namespace pdffunction
