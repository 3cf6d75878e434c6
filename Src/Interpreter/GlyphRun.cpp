// The glyph-run road: TrueType and Type0 fonts, whose files go into the package. A show
// becomes one run of glyphs with their advances, written against the packaged font file.
// Its steps: how the codes stand in the run (as characters or as glyph indices), the run of
// glyphs and advances, the run written, and the outlines of stroked text.
#include "Interpreter/TextShow.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Interpreter/ResourceUse.h"
#include "Pdf/FileAccess.h"
#include "Pdf/PdfObj.h"
#include "Pdf/PdfXref.h"
#include "Resources/Fonts/FontEng.h"
#include "Resources/PdfPageTree.h"
#include "Resources/ResData.h"

#include FT_FREETYPE_H

namespace textshow {

namespace {

// Codes that XML forbids as character references.
bool XmlForbidden(unsigned int code)
{
    return code == 0 || (code >= 1 && code <= 8) || code == 11 || code == 12 ||
           (code >= 14 && code <= 31);
}

// How the codes of a show stand in its run. The codes of a simple font stand in the markup
// as characters unless one of them cannot. WinAnsi's codes 128 to 159 stand for characters
// (quotes, dashes, the euro) that are no Latin-1 codes: the run carries those characters,
// with the glyphs the font has for them.
struct RunForm {
    bool asText = false;
    bool highCodes = false;
    unsigned short winAnsi[32] = {0};
};

RunForm FormOf(const Show& s, int kind)
{
    RunForm form;
    form.asText = kind == KIND_TRUETYPE;
    for (int i = 0; i < s.count && form.asText; i++) {
        PdfObj* item = s.items[i];
        if (!item || item->Type() != PDF_STRING)
            continue;
        PdfString* str = static_cast<PdfString*>(item);
        for (int k = 0; k < str->len && str->str; k++)
            if ((unsigned char)str->str[k] != 0 && XmlForbidden((unsigned char)str->str[k]))
                form.asText = false;
    }
    for (int i = 0; form.asText && i < s.count && !form.highCodes; i++) {
        PdfObj* item = s.items[i];
        if (!item || item->Type() != PDF_STRING || !static_cast<PdfString*>(item)->str)
            continue;
        PdfString* str = static_cast<PdfString*>(item);
        for (int k = 0; k < str->len && !form.highCodes; k++)
            form.highCodes = (unsigned char)str->str[k] >= 128 && (unsigned char)str->str[k] < 160;
    }
    if (form.highCodes)
        WinAnsiCharacters(s.cp, form.winAnsi);
    return form;
}

// The glyphs of a font record: the width of a code, and the glyph of a code or CID.
class RunGlyphs {
public:
    RunGlyphs(int kind, FontInfo* info, FT_Face face)
        : kind(kind),
          info(info),
          face(face),
          glyphCount(info->numGlyphs > 0 ? (unsigned)info->numGlyphs : 0)
    {
        // A W array may hold a million pairs: they are looked up through a table of all
        // CIDs, in which the first pair of a CID wins.
        if (kind == KIND_TYPE0 && info->cidWidths.empty()) {
            info->cidWidths.assign(65536, info->defaultWidth);
            for (int i = info->cids && info->widths ? info->count - 1 : -1; i >= 0; i--)
                info->cidWidths[info->cids[i]] = info->widths[i];
        }
    }

    // The width of a code in thousandths of the em.
    double Width(unsigned int code) const
    {
        if (kind == KIND_TYPE0)
            return info->cidWidths[code & 0xFFFF];
        if (!info->widths || info->count <= 0)
            return 0.0;
        long idx = (long)code - (long)info->firstChar;
        if (idx < 0 || idx >= info->count)
            return 0.0;
        return info->widths[idx];
    }

    // A glyph index of the packaged font, or 0 for one past its glyphs: no run names a glyph
    // the font does not have.
    unsigned int InFont(unsigned int gi) const { return gi < glyphCount ? gi : 0u; }

    // The glyph of a CID: through the CIDFont's CIDToGIDMap, then, for a CID-keyed compact
    // program, which numbers its glyphs apart from their CIDs, through its charset.
    unsigned int CidGlyph(unsigned int cid) const
    {
        unsigned int gi = cid & 0xFFFF;
        if (info->cidMap && gi < info->cidMap->size())
            gi = (*info->cidMap)[gi];
        if (info->cidToGid && !info->cidToGid->empty())
            gi = (*info->cidToGid)[gi & 0xFFFF];
        return InFont(gi);
    }

    // The glyph of a code through the font's character maps (`unicode` as TrueTypeCodeGlyph
    // takes it), or of a CID.
    unsigned int CodeGlyph(unsigned int code, unsigned int unicode = 0) const
    {
        if (kind == KIND_TYPE0)
            return CidGlyph(code);
        return InFont(TrueTypeCodeGlyph(face, code, unicode));
    }

private:
    const int kind;
    FontInfo* const info;
    const FT_Face face;
    const unsigned int glyphCount;
};

// A show as a run: {code, advance} pairs; a glyph that cannot be written (code 0) gives its
// advance to the glyph before it, or to the offset of the run's start when it is the first.
// `indices` holds the glyph of each pair of characters, 0 where the font's map picks it (kept
// only for a run of characters with WinAnsi's high codes, the one run that writes them);
// `placed` {glyph, pen} of every glyph, for the outlines of stroked text.
struct Run {
    std::vector<double> pairs;
    std::vector<unsigned int> indices;
    double lead = 0.0;
    std::vector<std::pair<unsigned int, double>> placed;
    double total = 0.0;  // the show's advance, thousandths of the em
};

Run MakeRun(const Show& s, int kind, const RunForm& form, const RunGlyphs& glyphs, bool outlines)
{
    Run run;
    const int bytesPerCode = kind == KIND_TYPE0 ? 2 : 1;
    size_t codes = 0;
    for (int i = 0; i < s.count; i++)
        if (s.items[i] && s.items[i]->Type() == PDF_STRING)
            codes += (size_t)std::max(0, static_cast<PdfString*>(s.items[i])->len) / bytesPerCode;
    run.pairs.reserve(2 * codes + 2);
    const bool keepIndices = form.asText && form.highCodes;
    if (keepIndices)
        run.indices.reserve(codes);
    auto step = [&](unsigned int code, double advance, bool isGlyph) {
        if (isGlyph) {
            unsigned int out = code;
            unsigned int index = 0;
            if (kind == KIND_TYPE0) {
                out = glyphs.CidGlyph(code);
            } else if (!form.asText) {
                out = glyphs.CodeGlyph(code);
            } else if (code >= 128 && code < 160 && form.winAnsi[code - 128]) {
                out = form.winAnsi[code - 128];
                index = glyphs.CodeGlyph(code, out);
            }
            if (out != 0) {
                run.pairs.push_back((double)out);
                run.pairs.push_back(advance);
                if (keepIndices)
                    run.indices.push_back(index);
                return;
            }
        }
        if (run.pairs.empty())
            run.lead += advance;
        else
            run.pairs.back() += advance;
    };
    auto glyph = [&](unsigned int code, double pen) {
        if (outlines) {
            const bool high = form.asText && code >= 128 && code < 160;
            unsigned int gi = glyphs.CodeGlyph(code, high ? form.winAnsi[code - 128] : 0);
            if (gi != 0)
                run.placed.push_back({gi, pen});
        }
        return glyphs.Width(code);
    };
    run.total = Walk(s, bytesPerCode, kind == KIND_TRUETYPE, glyph, step);
    return run;
}

// Hands the run to the renderer, placed after any adjustment it starts with, and records the
// font file as used by the page.
void WriteRun(const Show& s, Run* run, const RunForm& form, int fontObj, XrefEntry* entry,
              FontInfo* info)
{
    ContentParser* cp = s.cp;
    GState* gs = cp->current;
    run->pairs.push_back(0.0);
    run->pairs.push_back(0.0);
    if (info->fileName.empty()) {
        char fileName[PDF_MAX_PATH];
        GetFileNameFromPath(entry->path, fileName, false);
        info->fileName = fileName;
    }
    // Tm itself moves on after the show.
    pdfmatrix saved = gs->tm;
    gs->tm = LineSpace(gs, run->lead * s.size / 1000.0);
    char textMark[1] = {0};
    cp->renderer->ShowTextEx(gs, form.asText ? textMark : nullptr, info->fileName.c_str(), s.size,
                             run->pairs.data(),
                             form.asText && form.highCodes ? run->indices.data() : nullptr);
    gs->tm = saved;
    if (cp->pages)
        AddResource(&cp->pages->resources, cp->pageIndex, fontObj);
}

// Strokes the placed glyphs' outlines; the fill, where the mode asks for one, is the run.
void StrokeRun(const Show& s, FT_Face face, const Run& run)
{
    FontEng eng;
    eng.face = face;
    SizeThousandPerEm(face);
    KeptGlyph scratch;
    ShowGlyphs shown;
    for (const auto& g : run.placed)
        AddGlyphOutline(eng, g.first, g.second, &shown, &scratch);
    PaintOutlines(s, shown, false);
}

}  // namespace

void ShowGlyphRun(const Show& s, int kind, int fontObj, XrefEntry* entry, FontInfo* info)
{
    ContentParser* cp = s.cp;
    GState* gs = cp->current;
    const RunForm form = FormOf(s, kind);
    // A glyph run cannot be stroked: stroked text is drawn from the outlines of the font file.
    const bool stroke = Stroked(gs->renderMode) && cp->renderer;
    FT_Face face = (kind == KIND_TRUETYPE && (!form.asText || form.highCodes)) || stroke
                       ? FaceOfExtracted(entry->path, info)
                       : nullptr;
    const RunGlyphs glyphs(kind, info, face);
    Run run = MakeRun(s, kind, form, glyphs, stroke && face);
    if (!run.pairs.empty() && Filled(gs->renderMode) && cp->renderer)
        WriteRun(s, &run, form, fontObj, entry, info);
    if (!run.placed.empty())
        StrokeRun(s, face, run);
    Advance(gs, run.total * s.size / 1000.0);
}

}  // namespace textshow
