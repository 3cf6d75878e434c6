#include "Resources/Functions.h"

#include "Resources/FunctionKinds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Pdf/Limits.h"
#include "Pdf/PdfFilter.h"
#include "Pdf/PdfObj.h"
#include "Pdf/PdfParser.h"
#include "Pdf/PdfXref.h"
#include "Resources/PdfPageTree.h"

namespace pdffunction {

double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

double Clip(double v, double lo, double hi)
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

double Interpolate(double x, double x0, double x1, double y0, double y1)
{
    if (x1 == x0)
        return y0;
    return Finite(y0 + (x - x0) * (y1 - y0) / (x1 - x0));
}

bool Numbers(PdfPageTree* pages, PdfObj* dict, const char* key, std::vector<double>* out,
             size_t most)
{
    out->clear();
    PdfArray arr;
    PdfKey k(key);
    if (pages->GetArray(arr, &k, dict) != 0 || arr.count < 0 || (size_t)arr.count > most)
        return false;
    for (int i = 0; i < arr.count; i++) {
        double v;
        if (PdfNumberValue(arr.items[i], &v) != 0 || !std::isfinite(v))
            return false;
        out->push_back(v);
    }
    return true;
}

bool Pairs(const std::vector<double>& v)
{
    if (v.empty() || v.size() % 2)
        return false;
    for (size_t i = 0; i < v.size(); i += 2)
        if (v[i] > v[i + 1])
            return false;
    return true;
}

namespace {

bool ReadCommon(Loader* L, PdfObj* dict, PdfFunction* f)
{
    // Exponential and stitching functions have one input: one written without its Domain
    // is read over 0 to 1, as producers that leave it out mean.
    if (!Numbers(L->pages, dict, "Domain", &f->domain, 2 * FUNCTION_MAX_COMPONENTS)) {
        if (f->type != FN_EXPONENTIAL && f->type != FN_STITCHING)
            return false;
        f->domain = {0, 1};
    }
    if (!Pairs(f->domain))
        return false;
    f->inputs = (int)f->domain.size() / 2;
    if (Numbers(L->pages, dict, "Range", &f->range, 2 * FUNCTION_MAX_COMPONENTS)) {
        if (!Pairs(f->range))
            return false;
        f->outputs = (int)f->range.size() / 2;
    } else {
        f->range.clear();
    }
    return true;
}

// Whether f is linear between its breaks, from what its parts were found to be: parts are
// parsed before the function that holds them, so each object is looked at once, however
// often the tree names it.
bool Linear(const PdfFunction& f)
{
    if (f.type == FN_EXPONENTIAL)
        return f.exponent == 1;
    if (f.type == FN_STITCHING) {
        for (const FunctionRef& p : f.parts)
            if (!p->linear)
                return false;
        return true;
    }
    // One input over two samples is a straight line.
    return f.type == FN_SAMPLED && f.inputs == 1 && f.size[0] == 2 && f.encode[0] == 0 &&
           f.encode[1] == 1;
}

// Sampled and calculator functions keep their data in a stream object: the samples, kept
// only as far as the stream holds them (what it lacks reads as 0), or the program.
bool ReadStreamData(Loader* L, PdfObj* dict, int objNum, PdfFunction* f)
{
    bool ok = false;
    char buf[PDF_PARSE_BUF];
    ByteBuffer data;
    PdfObj* streamDict = nullptr;
    // A table of samples is decoded only as far as its sizes reach.
    const long long table = f->type == FN_SAMPLED ? ReadSampledLayout(L, dict, f) : 0;
    StreamNeed need = nullptr;
    if (f->type == FN_SAMPLED)
        need = [table](PdfObj*, const unsigned char*, int) { return table; };
    if (table >= 0 &&
        DecodeResourceStream(L->pages, objNum, buf, sizeof buf, &data, &streamDict, need) == 0) {
        if (f->type == FN_SAMPLED) {
            f->samples.assign(data.data, data.data + std::min<long long>(table, data.size > 0 ? data.size : 0));
            ok = true;
        } else {
            ok = !f->range.empty() &&
                 CompileCalculator(data.data, data.size > 0 ? (size_t)data.size : 0, &f->program);
        }
    }
    delete streamDict;
    free(data.data);
    return ok;
}

FunctionRef Parse(Loader* L, PdfObj* dict, int objNum, int depth)
{
    auto f = std::make_shared<PdfFunction>();
    PdfNumber type;
    PdfKey tk("FunctionType");
    if (L->pages->GetNumber(type, &tk, dict) != 0)
        return nullptr;
    f->type = type.value;
    if (!ReadCommon(L, dict, f.get()))
        return nullptr;
    bool ok = false;
    if (f->type == FN_EXPONENTIAL)
        ok = ReadExponential(L, dict, f.get());
    else if (f->type == FN_STITCHING)
        ok = ReadStitching(L, dict, f.get(), depth);
    else if ((f->type == FN_SAMPLED || f->type == FN_CALCULATOR) && objNum > 0)
        ok = ReadStreamData(L, dict, objNum, f.get());
    if (!ok || f->outputs < 1 || f->outputs > FUNCTION_MAX_COMPONENTS)
        return nullptr;
    f->linear = Linear(*f);
    return f;
}

}  // namespace

FunctionRef Load(Loader* L, PdfObj* value, int depth)
{
    if (!value || depth > FUNCTION_MAX_DEPTH)
        return nullptr;
    if (value->Type() == PDF_DICT)
        return Parse(L, value, 0, depth);
    if (value->Type() != PDF_INDIRECT)
        return nullptr;
    PdfXref* xref = L->pages->xref;
    int num = static_cast<PdfIndirect*>(value)->refNum;
    XrefEntry* e = xref ? xref->Entry(num) : nullptr;
    if (!e)
        return nullptr;
    // A function that failed is kept as failed: a page that sets the colour a million times
    // does not parse it a million times.
    if (FunctionInfo* cached = RecordAs<FunctionInfo>(e->resData))
        return cached->function;
    // A function that contains itself, however far down, has no value.
    if (std::find(L->active.begin(), L->active.end(), num) != L->active.end())
        return nullptr;

    char buf[PDF_PARSE_BUF];
    PdfObj* obj = nullptr;
    ParseIndirectObject(&obj, xref, num, 0, buf, sizeof buf);
    FunctionRef f;
    if (obj && obj->Type() == PDF_DICT) {
        L->active.push_back(num);
        f = Parse(L, obj, num, depth);
        L->active.pop_back();
    }
    delete obj;
    // Kept only where the entry holds nothing else.
    if (!e->resData) {
        FunctionInfo* info = new FunctionInfo;
        info->function = f;
        e->resData = info;
    }
    return f;
}

}  // namespace pdffunction

using namespace pdffunction;

FunctionRef LoadFunction(PdfPageTree* pages, PdfObj* value)
{
    if (!pages)
        return nullptr;
    Loader L = {pages, {}};
    return Load(&L, value, 0);
}

int EvalFunction(const PdfFunction& f, const double* in, double* out, FunctionWork* work)
{
    double x[FUNCTION_MAX_COMPONENTS];
    for (int i = 0; i < f.inputs; i++)
        x[i] = Clip(Finite(in[i]), f.domain[2 * i], f.domain[2 * i + 1]);
    int result = f.outputs;
    // Calculator programs cost their length, sampled functions the samples they blend.
    uint64_t steps = 1;
    if (f.type == FN_CALCULATOR)
        steps += f.program.size();
    else if (f.type == FN_SAMPLED)
        steps += ((uint64_t)1 << f.inputs) * (uint64_t)f.outputs;
    if (!work || !work->Spend(steps)) {
        for (int j = 0; j < f.outputs; j++)
            out[j] = f.range.empty() ? 0 : Clip(0, f.range[2 * j], f.range[2 * j + 1]);
        return -1;
    }
    switch (f.type) {
    case FN_SAMPLED:
        EvalSampled(f, x, out);
        break;
    case FN_EXPONENTIAL:
        EvalExponential(f, x, out);
        break;
    case FN_STITCHING:
        result = EvalStitching(f, x, out, work);
        break;
    case FN_CALCULATOR:
        if (!RunCalculator(f, x, out)) {
            result = -1;
            for (int j = 0; j < f.outputs; j++)
                out[j] = 0;
        }
        break;
    default:
        return -1;
    }
    if (!f.range.empty())
        for (int j = 0; j < f.outputs; j++)
            out[j] = Clip(out[j], f.range[2 * j], f.range[2 * j + 1]);
    return result;
}

bool FunctionWork::Spend(uint64_t steps)
{
    if (steps > left) {
        left = 0;
        refused++;
        return false;
    }
    left -= steps;
    return true;
}

void FunctionWork::Grant(int64_t bytes, int64_t fileBytes)
{
    const int64_t room = fileBytes - grantedBytes;
    if (bytes > room)
        bytes = room;
    if (bytes <= 0)
        return;
    grantedBytes += bytes;
    left += (uint64_t)bytes * FUNCTION_WORK_PER_IMAGE_BYTE;
}

uint64_t FunctionWork::Allowance() const
{
    return FUNCTION_MAX_WORK + (uint64_t)grantedBytes * FUNCTION_WORK_PER_IMAGE_BYTE;
}

bool FunctionIsLinear(const PdfFunction& f)
{
    return f.linear;
}

