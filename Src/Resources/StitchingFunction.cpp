#include "Resources/FunctionKinds.h"

#include <algorithm>
#include <cmath>

#include "Pdf/Limits.h"
#include "Pdf/PdfObj.h"
#include "Resources/PdfPageTree.h"

namespace pdffunction {

namespace {

// False once the budget is spent: the walk then stops where it is.
bool BreaksIn(const PdfFunction& f, double lo, double hi, std::vector<double>* out,
              size_t room, double x0, double x1, double u0, double u1, FunctionWork* work)
{
    // f's input u relates to the caller's input x by the linear map (x0,x1) -> (u0,u1); the
    // caller's inputs that reach f lie inside (lo, hi).
    if (f.type != FN_STITCHING || out->size() >= room)
        return true;
    if (!work->Spend(f.parts.size()))
        return false;
    const size_t k = f.parts.size();
    for (size_t i = 0; i < k && out->size() < room; i++) {
        double a = i == 0 ? f.domain[0] : f.bounds[i - 1];
        double b = i + 1 == k ? f.domain[1] : f.bounds[i];
        double xa = Interpolate(a, u0, u1, x0, x1), xb = Interpolate(b, u0, u1, x0, x1);
        if (i > 0 && xa > lo && xa < hi)
            out->push_back(xa);
        // The piece sees [a, b] as its Encode interval, and only inputs inside [xa, xb]: one
        // encoded to a point, or lying outside (lo, hi), has no break that an input reaches.
        double plo = std::fmax(lo, std::fmin(xa, xb)), phi = std::fmin(hi, std::fmax(xa, xb));
        if (plo < phi && !BreaksIn(*f.parts[i], plo, phi, out, room, xa, xb, f.encode[2 * i],
                                   f.encode[2 * i + 1], work))
            return false;
    }
    return true;
}

}  // namespace

bool ReadStitching(Loader* L, PdfObj* dict, PdfFunction* f, int depth)
{
    if (f->inputs != 1)
        return false;
    PdfArray parts;
    PdfKey fk("Functions");
    if (L->pages->GetArray(parts, &fk, dict) != 0 || parts.count < 1 ||
        parts.count > FUNCTION_MAX_PIECES)
        return false;
    const size_t k = (size_t)parts.count;
    // Each piece over its own 0 to 1 when Encode is missing.
    Numbers(L->pages, dict, "Bounds", &f->bounds, k);
    if (!Numbers(L->pages, dict, "Encode", &f->encode, 2 * k))
        for (size_t i = 0; i < k; i++)
            f->encode.insert(f->encode.end(), {0.0, 1.0});
    if (f->bounds.size() != k - 1 || f->encode.size() != 2 * k)
        return false;
    double prev = f->domain[0];
    for (double b : f->bounds) {
        if (b < prev || b > f->domain[1])
            return false;
        prev = b;
    }
    for (int i = 0; i < parts.count; i++) {
        FunctionRef part = Load(L, parts.items[i], depth + 1);
        if (!part || part->inputs != 1)
            return false;
        if (i > 0 && part->outputs != f->parts[0]->outputs)
            return false;
        f->parts.push_back(part);
    }
    if (f->range.empty())
        f->outputs = f->parts[0]->outputs;
    return f->outputs == f->parts[0]->outputs;
}

int EvalStitching(const PdfFunction& f, const double* in, double* out, FunctionWork* work)
{
    const size_t k = f.parts.size();
    // The piece after every bound at or below the input.
    size_t i = (size_t)(std::upper_bound(f.bounds.begin(), f.bounds.end(), in[0]) -
                        f.bounds.begin());
    double a = i == 0 ? f.domain[0] : f.bounds[i - 1];
    double b = i + 1 == k ? f.domain[1] : f.bounds[i];
    double u = Interpolate(in[0], a, b, f.encode[2 * i], f.encode[2 * i + 1]);
    return EvalFunction(*f.parts[i], &u, out, work) < 0 ? -1 : f.outputs;
}

}  // namespace pdffunction

void FunctionBreaks(const PdfFunction& f, double lo, double hi, std::vector<double>* out,
                    size_t room, FunctionWork* work)
{
    if (f.inputs != 1 || !work)
        return;
    size_t limit = out->size() + room;
    pdffunction::BreaksIn(f, lo, hi, out, limit, 0, 1, 0, 1, work);
}
