/*
 * Reads PDF colour spaces into records and turns indexed image pixels into RGB. GetColorSpace
 * resolves a colour space object, which may be indirect. It builds a plain record for a name, and
 * an IndexColorSpace or IccColorSpace for the matching arrays. For an Indexed space it reads the
 * palette bytes and converts them straight away into an RGB lookup of three bytes per entry, so
 * the record keeps no link to the parsed objects. IndexToRgb and IndexToPng later expand packed
 * palette indices through that lookup. The Lab helpers convert Lab colour into sRGB after adapting
 * it from the space's white point to D65.
 */
#include "Resources/ColorSpace.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Pdf/Limits.h"
#include "Pdf/PdfFilter.h"
#include "Pdf/PdfObj.h"
#include "Pdf/PdfParser.h"
#include "Pdf/PdfXref.h"
#include "Resources/PdfPageTree.h"
#include "Resources/PngWriter.h"
#include "Resources/ResData.h"

namespace {

// Largest component count of a palette entry (CMYK).
const int MAX_PALETTE_COMPONENTS = 4;

// Null for anything but an array and for an index out of range, so callers can probe optional
// elements without checking count first.
PdfObj* Item(PdfObj* arr, int i)
{
    if (!arr || arr->Type() != PDF_ARRAY)
        return nullptr;
    PdfArray* a = static_cast<PdfArray*>(arr);
    return (i >= 0 && i < a->count) ? a->items[i] : nullptr;
}

bool NameIs(PdfObj* obj, const char* text)
{
    return obj && obj->Type() == PDF_NAME && static_cast<PdfName*>(obj)->str &&
           strcmp(static_cast<PdfName*>(obj)->str, text) == 0;
}

// An object parsed by number, released when this goes out of scope.
struct Parsed {
    // Only an indirect reference is parsed. For a direct object, obj stays null and callers use
    // the object they passed in.
    Parsed(PdfXref* xref, PdfObj* ref, char* buf, int size)
    {
        if (ref && ref->Type() == PDF_INDIRECT)
            ParseIndirectObject(&obj, xref, static_cast<PdfIndirect*>(ref)->refNum, 0, buf, size);
    }
    ~Parsed() { delete obj; }
    // Copying is deleted because each copy would delete the same obj.
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
    PdfObj* obj = nullptr;
};

// The code of a colour space value: a name's own code, an array's first element's.
ColorSpace CodeOf(PdfObj* v)
{
    if (v && v->Type() == PDF_ARRAY)
        return NameToCS(Item(v, 0));
    return NameToCS(v);
}

// Palette entry i of `ncomp` components as R G B.
void ToRgb(const unsigned char* src, int ncomp, unsigned char* rgb)
{
    // Gray is repeated into all three channels. Any count other than 1 or 4 is taken as RGB, and
    // its first three bytes are copied.
    if (ncomp == 1)
        rgb[0] = rgb[1] = rgb[2] = src[0];
    else if (ncomp == 4)
        CmykToRgb(src, rgb);
    else
        memcpy(rgb, src, 3);
}

// A Lab palette entry: L over 0..100, a and b over the space's ranges.
void LabEntryToRgb(const unsigned char* src, const LabParams& lab, unsigned char* rgb)
{
    // Each byte spans its range linearly: byte 0 gives the low bound and 255 the high one, so with
    // a range of -100..100 the byte 255 gives a = 100.
    double v[3] = {src[0] * 100.0 / 255, lab.range[0] + src[1] * (lab.range[1] - lab.range[0]) / 255,
                   lab.range[2] + src[2] * (lab.range[3] - lab.range[2]) / 255};
    double out[3];
    LabToRgb(v, lab.whitePoint, out);
    // LabToRgb returns channels in 0..1, so they are scaled to 0..255 and rounded.
    for (int c = 0; c < 3; c++)
        rgb[c] = (unsigned char)lround(out[c] * 255);
}

void Multiply(const double m[3][3], const double in[3], double out[3])
{
    for (int r = 0; r < 3; r++)
        out[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2];
}

}  // namespace

// Any name missing from this table, or an object that is not a name, gives CS_OTHER. Lab is
// handled through its array in ReadPaletteBase.
ColorSpace NameToCS(PdfObj* name)
{
    static const struct {
        const char* text;
        ColorSpace code;
    } names[] = {
        {"DeviceGray", CS_DEVICEGRAY}, {"DeviceRGB", CS_DEVICERGB}, {"DeviceCMYK", CS_DEVICECMYK},
        {"Pattern", CS_PATTERN},       {"ICCBased", CS_ICCBASED},   {"Indexed", CS_INDEXED},
        {"CalRGB", CS_CALRGB},         {"CalGray", CS_CALGRAY},
    };
    for (const auto& n : names)
        if (NameIs(name, n.text))
            return n.code;
    return CS_OTHER;
}

// ICCBased counts as three channels here whatever the profile's N; spaces with no fixed count give
// 0.
int Channels(ColorSpace cs)
{
    switch (cs) {
    case CS_DEVICEGRAY: return 1;
    case CS_DEVICERGB: return 3;
    case CS_DEVICECMYK: return 4;
    case CS_ICCBASED: return 3;
    default: return 0;
    }
}

// A plain subtraction with no colour profile: each of R, G and B is 255 minus its ink plus black,
// floored at 0, so C 100 with K 200 gives R 0.
void CmykToRgb(const unsigned char cmyk[4], unsigned char rgb[3])
{
    for (int c = 0; c < 3; c++) {
        int sum = cmyk[c] + cmyk[3];
        rgb[c] = (unsigned char)(255 - (sum > 255 ? 255 : sum));
    }
}

void LabToRgb(const double lab[3], const double whitePoint[3], double rgb[3])
{
    static const double d65[3] = {0.9505, 1.0, 1.0890};
    // X Y Z to cone responses and back.
    static const double bradford[3][3] = {{0.8951, 0.2664, -0.1614},
                                          {-0.7502, 1.7135, 0.0367},
                                          {0.0389, -0.0685, 1.0296}};
    static const double fromCones[3][3] = {{0.9869929, -0.1470543, 0.1599627},
                                           {0.4323053, 0.5183603, 0.0492912},
                                           {-0.0085287, 0.0400428, 0.9684867}};
    // X Y Z under D65 to linear sRGB.
    static const double toRgb[3][3] = {{3.2406, -1.5372, -0.4986},
                                       {-0.9689, 1.8758, 0.0415},
                                       {0.0557, -0.2040, 1.0570}};
    // The inverse of the Lab companding function, relative to the white point.
    auto inverse = [](double t) {
        const double delta = 6.0 / 29;
        return t > delta ? t * t * t : 3 * delta * delta * (t - 4.0 / 29);
    };
    // L is clamped to 0..100 before use; a and b are not clamped.
    double L = lab[0] < 0 ? 0 : lab[0] > 100 ? 100 : lab[0];
    double fy = (L + 16) / 116;
    double f[3] = {fy + lab[1] / 500, fy, fy - lab[2] / 200};
    double xyz[3], cones[3], white[3], target[3];
    for (int i = 0; i < 3; i++)
        xyz[i] = inverse(f[i]) * whitePoint[i];
    Multiply(bradford, xyz, cones);
    Multiply(bradford, whitePoint, white);
    Multiply(bradford, d65, target);
    // Bradford adaptation scales each cone response by D65's response over the white point's,
    // which moves the colour to D65 before the sRGB matrix. A zero white cone makes that channel
    // 0.
    for (int i = 0; i < 3; i++)
        cones[i] *= white[i] != 0 ? target[i] / white[i] : 0;
    double adapted[3], linear[3];
    Multiply(fromCones, cones, adapted);
    Multiply(toRgb, adapted, linear);
    for (int c = 0; c < 3; c++) {
        double v = linear[c];
        // The sRGB transfer curve. Non-finite results become 0 and the rest are clamped to 0..1.
        v = v <= 0.0031308 ? 12.92 * v : 1.055 * pow(v, 1 / 2.4) - 0.055;
        rgb[c] = std::isfinite(v) ? (v < 0 ? 0 : v > 1 ? 1 : v) : 0;
    }
}

// Accepts exactly three numbers, each positive. Otherwise whitePoint is left unchanged and false
// is returned, so the caller's defaults survive.
bool ReadLabWhitePoint(PdfObj* white, double whitePoint[3])
{
    double wp[3];
    if (!white || white->Type() != PDF_ARRAY || static_cast<PdfArray*>(white)->count != 3)
        return false;
    for (int i = 0; i < 3; i++)
        if (PdfNumberValue(Item(white, i), &wp[i]) != 0 || !(wp[i] > 0))
            return false;
    memcpy(whitePoint, wp, sizeof wp);
    return true;
}

// Four numbers, read as amin amax bmin bmax, with each pair in order. On any failure r is left
// untouched.
bool ReadLabRange(PdfObj* range, double r[4])
{
    double v[4];
    if (!range || range->Type() != PDF_ARRAY || static_cast<PdfArray*>(range)->count != 4)
        return false;
    for (int i = 0; i < 4; i++)
        if (PdfNumberValue(Item(range, i), &v[i]) != 0)
            return false;
    if (!(v[0] <= v[1] && v[2] <= v[3]))
        return false;
    memcpy(r, v, sizeof v);
    return true;
}

// A missing or invalid WhitePoint or Range leaves that part at LabParams' own defaults.
LabParams ReadLabParams(PdfObj* dict)
{
    LabParams p;
    if (!dict || dict->Type() != PDF_DICT)
        return p;
    ReadLabWhitePoint(ResourceValue(dict, "WhitePoint"), p.whitePoint);
    ReadLabRange(ResourceValue(dict, "Range"), p.range);
    return p;
}

// The lookup holds every possible entry, zeroed, so entries past hival read as black. calloc may
// return null, and ReadIndexed checks for that.
IndexColorSpace::IndexColorSpace()
    : ColorSpaceRecord(CS_INDEXED), base(CS_OTHER), hival(0),
      lookup((unsigned char*)calloc(INDEX_PALETTE_ENTRIES, 3))
{
}

IndexColorSpace::~IndexColorSpace()
{
    free(lookup);
}

IccColorSpace::IccColorSpace() : ColorSpaceRecord(CS_ICCBASED), alternate(CS_OTHER), N(0) {}

// The code is checked first and the cast then confirms the type; a mismatch in either gives null.
IndexColorSpace* AsIndexed(ColorSpaceRecord* record)
{
    return record && record->cs == CS_INDEXED ? dynamic_cast<IndexColorSpace*>(record) : nullptr;
}

IccColorSpace* AsIcc(ColorSpaceRecord* record)
{
    return record && record->cs == CS_ICCBASED ? dynamic_cast<IccColorSpace*>(record) : nullptr;
}

namespace {

// What an Indexed space's base says of its palette entries.
struct PaletteBase {
    int code = CS_OTHER;
    int ncomp = 3;       // bytes of one entry
    bool lab = false;    // entries are L*, a*, b* of `labParams`
    LabParams labParams;
};

PaletteBase ReadPaletteBase(PdfPageTree* tree, PdfObj* baseItem)
{
    PaletteBase b;
    Parsed baseObj(tree->xref, baseItem, tree->parseBuf, sizeof tree->parseBuf);
    // A direct base is used as it is. An indirect base is used through its parsed copy, which
    // lives until this function returns.
    PdfObj* baseCs = baseItem->Type() == PDF_INDIRECT ? baseObj.obj : baseItem;
    b.code = CodeOf(baseCs);
    // A Lab base keeps three bytes per entry and reads its WhitePoint and Range from the
    // dictionary in the array's second slot.
    if (baseCs && baseCs->Type() == PDF_ARRAY && NameIs(Item(baseCs, 0), "Lab")) {
        b.lab = true;
        PdfObj* dict = Item(baseCs, 1);
        Parsed dictObj(tree->xref, dict, tree->parseBuf, sizeof tree->parseBuf);
        b.labParams = ReadLabParams(dict && dict->Type() == PDF_INDIRECT ? dictObj.obj : dict);
    } else if (b.code == CS_DEVICEGRAY || b.code == CS_CALGRAY) {
        b.ncomp = 1;
    } else if (b.code == CS_DEVICECMYK) {
        b.ncomp = 4;
    } else if (b.code == CS_ICCBASED) {
        // The profile's N sets the entry size only when it is 1 or 4. Any other N, or a profile
        // that is not an indirect object, keeps three.
        Parsed profile(tree->xref, Item(baseCs, 1), tree->parseBuf, sizeof tree->parseBuf);
        PdfNumber n;
        PdfKey key("N");
        if (profile.obj && tree->GetNumber(n, &key, profile.obj) == 0 &&
            (n.value == 1 || n.value == 4))
            b.ncomp = n.value;
    }
    return b;
}

// The first `need` bytes of the lookup table (a string, or a stream read raw or through
// Flate) into `raw`, which holds zeros where the table ends early. False when the table is
// neither.
bool ReadPaletteBytes(PdfPageTree* tree, PdfObj* lookupItem, int need, unsigned char* raw)
{
    PdfXref* xref = tree->xref;
    Parsed lookupObj(xref, lookupItem, tree->parseBuf, sizeof tree->parseBuf);
    PdfObj* table = lookupItem->Type() == PDF_INDIRECT ? lookupObj.obj : lookupItem;
    if (table && table->Type() == PDF_STRING) {
        PdfString* s = static_cast<PdfString*>(table);
        // A short string fills only its own length; the rest of raw keeps its zeros.
        int n = s->str ? (s->len < need ? s->len : need) : 0;
        if (n > 0)
            memcpy(raw, s->str, (size_t)n);
        return true;
    }
    // A stream must be indirect, since its data is found through its xref entry.
    if (!table || table->Type() != PDF_DICT || lookupItem->Type() != PDF_INDIRECT)
        return false;
    XrefEntry* e = xref->Entry(static_cast<PdfIndirect*>(lookupItem)->refNum);
    // Only a stream has data; a plain dictionary leaves the offset unset.
    if (!e || e->streamOffset <= 0)
        return false;
    PdfNumber length;
    PdfName filter;
    PdfKey lengthKey("Length"), filterKey("Filter");
    tree->GetNumber(length, &lengthKey, table);
    // A filter array of one name is that filter, as producers write it either way.
    if (tree->GetName(filter, &filterKey, table) != 0) {
        PdfArray filters;
        if (tree->GetArray(filters, &filterKey, table) == 0 && filters.count == 1)
            tree->GetName(filter, 0, &filters);
    }
    // A missing or non-positive Length counts as 0.
    int len = length.value > 0 ? length.value : 0;
    if (filter.str && strcmp(filter.str, "FlateDecode") == 0) {
        DecodeFlateToMem(xref, lookupItem, (char*)raw, len, need);
    } else {
        int n = len < need ? len : need;
        if (n > 0 && pdfseek(xref->fp, e->streamOffset, SEEK_SET) == 0)
            pdfread(xref->fp, raw, n);
    }
    // Read failures are not reported; whatever was not read stays zero.
    return true;
}

// [/Indexed base hival lookup]: the palette turned into R G B once, here.
ColorSpaceRecord* ReadIndexed(PdfPageTree* tree, PdfObj* cs)
{
    PdfObj* baseItem = Item(cs, 1);
    PdfObj* hiItem = Item(cs, 2);
    PdfObj* lookupItem = Item(cs, 3);
    if (!baseItem || !hiItem || !lookupItem)
        return nullptr;

    int hival;
    if (PdfIntegerValue(hiItem, &hival) != 0 || hival < 0)
        return nullptr;
    // A negative hival is refused. A larger one is cut to the lookup's last entry, so a palette
    // never outgrows the table.
    if (hival >= INDEX_PALETTE_ENTRIES)
        hival = INDEX_PALETTE_ENTRIES - 1;

    const PaletteBase base = ReadPaletteBase(tree, baseItem);
    IndexColorSpace* ics = new IndexColorSpace;
    if (!ics->lookup) {
        delete ics;
        return nullptr;
    }
    ics->base = base.code;
    ics->hival = hival;

    // Big enough for every entry at the widest entry size of four bytes. need never exceeds it
    // because hival is capped above.
    unsigned char raw[INDEX_PALETTE_ENTRIES * MAX_PALETTE_COMPONENTS];
    memset(raw, 0, sizeof raw);
    if (!ReadPaletteBytes(tree, lookupItem, (hival + 1) * base.ncomp, raw)) {
        delete ics;
        return nullptr;
    }
    // Example: hival 1 over DeviceCMYK needs 8 bytes; entry 1 starts at raw + 4 and is written at
    // lookup + 3.
    for (int i = 0; i <= hival; i++) {
        if (base.lab)
            LabEntryToRgb(raw + i * base.ncomp, base.labParams, ics->lookup + i * 3);
        else
            ToRgb(raw + i * base.ncomp, base.ncomp, ics->lookup + i * 3);
    }
    return ics;
}

// [/ICCBased stream]: the profile's component count and the space drawn in its place.
ColorSpaceRecord* ReadIccBased(PdfPageTree* tree, PdfObj* cs)
{
    // A record is returned even when the profile can't be read, with N 0 and alternate CS_OTHER.
    IccColorSpace* icc = new IccColorSpace;
    Parsed profile(tree->xref, Item(cs, 1), tree->parseBuf, sizeof tree->parseBuf);
    if (profile.obj && profile.obj->Type() == PDF_DICT) {
        PdfNumber n;
        PdfName alt;
        PdfKey nKey("N"), altKey("Alternate");
        tree->GetNumber(n, &nKey, profile.obj);
        tree->GetName(alt, &altKey, profile.obj);
        icc->N = n.value;
        // A three-component profile is drawn as DeviceRGB. Otherwise the Alternate name is used,
        // which gives CS_OTHER when it is missing or is a name NameToCS does not know.
        icc->alternate = n.value == 3 ? CS_DEVICERGB : NameToCS(&alt);
    }
    return icc;
}

}  // namespace

// Returns a new record that the caller owns, or null for a null, unreadable or unsupported space.
// A name always gives a record, with CS_OTHER for unknown names; an array gives one only for
// Indexed and ICCBased.
ColorSpaceRecord* PdfPageTree::GetColorSpace(PdfObj* cs)
{
    if (!cs)
        return nullptr;
    Parsed top(xref, cs, parseBuf, sizeof parseBuf);
    if (cs->Type() == PDF_INDIRECT)
        cs = top.obj;
    if (!cs)
        return nullptr;
    if (cs->Type() == PDF_NAME)
        return new ColorSpaceRecord(NameToCS(cs));
    if (cs->Type() != PDF_ARRAY)
        return nullptr;
    switch (NameToCS(Item(cs, 0))) {
    case CS_INDEXED:
        return ReadIndexed(this, cs);
    case CS_ICCBASED:
        return ReadIccBased(this, cs);
    default:
        return nullptr;
    }
}

unsigned char* IndexToRgb(const IndexColorSpace* ics, const void* data, int width, int height,
                          int bpc)
{
    // Only the bit depths a palette index can have are accepted. The output must also fit
    // PNG_MAX_BUFFER_BYTES, checked in 64 bits so that width times height cannot wrap.
    if (!ics || !ics->lookup || !data || width <= 0 || height <= 0 ||
        (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8))
        return nullptr;
    const uint64_t outBytes = (uint64_t)width * (uint64_t)height * 3;
    if (outBytes > PNG_MAX_BUFFER_BYTES)
        return nullptr;
    unsigned char* out = (unsigned char*)malloc((size_t)outBytes);
    if (!out)
        return nullptr;

    // Every row starts on a byte boundary, whatever its last byte leaves unused.
    const size_t rowIn = ((size_t)width * (size_t)bpc + 7) / 8;
    // The low bpc bits: 1 for bpc 1, 255 for bpc 8.
    const unsigned mask = (1u << bpc) - 1;
    const unsigned char* in = (const unsigned char*)data;
    unsigned char* o = out;
    for (int y = 0; y < height; y++) {
        // data must hold height rows of rowIn bytes each; for width 5 at bpc 2, that is 2 bytes
        // per row.
        const unsigned char* row = in + (size_t)y * rowIn;
        for (int x = 0; x < width; x++) {
            size_t bit = (size_t)x * (size_t)bpc;
            // Pixels are packed most significant bits first. At bpc 2, pixel 5 starts at bit 10,
            // which is in byte 1, and shift 8 - 2 - 2 = 4 takes bits 5 and 4 of that byte.
            unsigned shift = 8 - bpc - (unsigned)(bit % 8);
            unsigned index = ((unsigned)row[bit / 8] >> shift) & mask;
            memcpy(o, ics->lookup + index * 3, 3);
            o += 3;
        }
    }
    // The caller releases the result with free.
    return out;
}

// The unnamed int is not used. Returns -1 when there is no path or the pixels can't be converted.
// Otherwise it hands the RGB buffer to ImageBufToPNG, frees it and returns 0.
int PdfPageTree::IndexToPng(IndexColorSpace* ics, int, void* data, int width, int height,
                            int bitsPerComponent, char* path)
{
    if (!path)
        return -1;
    unsigned char* out = IndexToRgb(ics, data, width, height, bitsPerComponent);
    if (!out)
        return -1;
    ImageBufToPNG(path, out, width, height, 0);
    free(out);
    return 0;
}
