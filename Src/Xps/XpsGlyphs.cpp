// Text in page markup: glyph runs of packaged fonts become Glyphs elements; glyph outlines of
// the other fonts become PathGeometry resources of the page, each glyph a Path naming its
// outline (or, where only that draws the show right, one Path of all its outlines).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Interpreter/RenderPage.h"
#include "Pdf/Limits.h"
#include "Resources/ColorSpace.h"
#include "Xps/XpsPage.h"

namespace {

// The matrix of a glyph run: Tm x CTM with the y axis turned over, since glyphs are drawn
// downwards in page markup and upwards in PDF text space. Where the CTM neither rotates nor
// skews, the terms that vanish are formed as in the product of the CTM with Tm whose c is
// negated, so that such pages write exactly that markup, down to the sign of a zero.
pdfmatrix GlyphRunMatrix(const GState* gs)
{
    const pdfmatrix& t = gs->tm;
    const pdfmatrix& m = gs->ctm;
    pdfmatrix r;
    r.a = t.a * m.a + t.b * m.c;
    r.b = t.a * m.b + t.b * m.d;
    r.c = m.c == 0.0 ? (-t.c) * m.a + t.d * m.c : 0.0 - (t.c * m.a + t.d * m.c);
    r.d = m.b == 0.0 ? -((-t.c) * m.b + t.d * m.d) : 0.0 - (t.c * m.b + t.d * m.d);
    r.e = t.e * m.a + t.f * m.c + m.e;
    r.f = t.e * m.b + t.f * m.d + m.f;
    return r;
}

// XML has no character reference for these.
bool ReferenceAllowed(double code)
{
    if (!(code >= 0) || code > 4294967295.0)
        return false;
    unsigned long c = (unsigned long)code;
    if (c < 0x20)
        return c == 0x9 || c == 0xA || c == 0xD;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// The scale of a matrix that turns, mirrors and scales alike in every direction; false for
// any other (one that squeezes or skews, or is singular).
bool UniformScale(const pdfmatrix& m, double* scale)
{
    const double det = std::fabs(m.a * m.d - m.b * m.c);
    if (!(det > 0) || !std::isfinite(det))
        return false;
    const double s = std::sqrt(det);
    const double play = 1e-9 * s;
    const bool turns = std::fabs(m.a - m.d) <= play && std::fabs(m.b + m.c) <= play;
    const bool mirrors = std::fabs(m.a + m.d) <= play && std::fabs(m.b - m.c) <= play;
    *scale = s;
    return turns || mirrors;
}

const char kKeyNamespace[] = "http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key";

}  // namespace

int XpsPage::GlyphKey(const OutlineGlyph& glyph)
{
    auto known = glyph.id ? glyphKeys.find(glyph.id) : glyphKeys.end();
    if (known != glyphKeys.end())
        return known->second;
    // The entry is made in one string, its figures after the key it would have: the outline
    // gets that key only where it has figures. An outline kept from show to show keeps its
    // figures too, made at its first page.
    int key = -1;
    std::string entry;
    entry.reserve(512);
    entry.append("<PathGeometry x:Key=\"").append(keyPrefix);
    char digits[XPS_NUMBER_CHARS];
    entry.append(digits, FormatXpsUnsigned((unsigned)glyphsDefined, digits));
    entry.append("\" FillRule=\"NonZero\" Figures=\"");
    bool figures = false;
    if (glyph.kept && (!glyph.kept->empty() ||
                       (glyph.outline && XpsPathData(glyph.outline, nullptr, glyph.kept)))) {
        entry.append(*glyph.kept);
        figures = true;
    } else if (!glyph.kept) {
        figures = glyph.outline && XpsPathData(glyph.outline, nullptr, &entry);
    }
    if (figures) {
        key = glyphsDefined++;
        // Outlines are filled by the non-zero rule, as PDF fills text.
        entry.append("\"/>\n");
        glyphDictionary.Append(entry);
        markupBytes += entry.size();
    }
    if (glyph.id)
        glyphKeys.emplace(glyph.id, key);
    return key;
}

bool XpsPage::WritePageResources()
{
    if (glyphDictionary.Empty())
        return !glyphDictionary.Failed();
    const std::string open =
        std::string("<FixedPage.Resources>\n<ResourceDictionary xmlns:x=\"") + kKeyNamespace + "\">\n";
    const std::string close = "</ResourceDictionary>\n</FixedPage.Resources>\n";
    fwrite(open.data(), 1, open.size(), out);
    bool ok = glyphDictionary.CopyTo(out);
    fwrite(close.data(), 1, close.size(), out);
    return ok;
}

bool XpsPage::PaintGlyphs(GState* gs, const pdfmatrix& glyphSpace, const OutlineGlyph* glyphs,
                          int count, bool fill, bool stroke)
{
    if (!gs || !glyphs || count <= 0)
        return false;
    if (fill && (gs->fillCS == CS_PATTERN || Translucent(gs->fillAlpha)))
        return false;
    // A Path's matrix scales its stroke with it: the glyph-space width that strokes as wide
    // as the PDF's line exists only where the glyph matrix scales alike in every direction.
    // A width of 0 (the thinnest line) stays the user-space path's.
    double scale = 1.0;
    const double width = std::fabs(gs->lineWidth);
    if (stroke && (gs->strokeCS == CS_PATTERN || Translucent(gs->strokeAlpha) ||
                   !XpsFinite(width) || !(width > 0) || !UniformScale(glyphSpace, &scale)))
        return false;
    pdfmatrix place;
    ConcatMatrix(&gs->ctm, const_cast<pdfmatrix*>(&glyphSpace), &place);
    if (!XpsFinite(place))
        return false;
    if (!Writing())
        return true;

    // Without a colour a side paints nothing, as a Path without its brush.
    const std::string fillColour = fill ? XpsSolidColour(gs, false, luminosity) : "";
    const std::string strokeColour = stroke ? XpsSolidColour(gs, true, luminosity) : "";
    if (fillColour.empty() && strokeColour.empty())
        return true;
    // The Path element of glyph i up to its paint, put piece by piece: a page of text has
    // thousands of them. The pieces every glyph shares are made once for the show, and
    // copied as one block of kPiece bytes where they fit one: a few moves, not a call. The
    // opening always fits: the page's key prefix is "p", a page number and "g".
    const size_t kPiece = 64;
    static const char kOpen[] = "<Path Data=\"{StaticResource ";
    static const char kMove[] = " RenderTransform=\"1,0,0,1,";
    // The key, and on a canvas the move along the line: at most two numbers.
    const size_t kPlaceRoom = sizeof kMove + 2 * XPS_NUMBER_CHARS + 8;
    const size_t openLength = sizeof kOpen - 1 + keyPrefix.size();
    if (openLength > kPiece)
        return false;
    char open[kPiece] = {};
    memcpy(open, kOpen, sizeof kOpen - 1);
    memcpy(open + sizeof kOpen - 1, keyPrefix.data(), keyPrefix.size());

    // The keys of a show of ordinary length stay on the stack.
    int shortKeys[256];
    std::vector<int> longKeys(count > 256 ? (size_t)count : 0);
    int* keys = count > 256 ? longKeys.data() : shortKeys;
    int drawn = 0;
    for (int i = 0; i < count; i++)
        drawn += (keys[i] = GlyphKey(glyphs[i])) >= 0;

    // Several glyphs share a canvas placing glyph space, and each is moved along the line;
    // a glyph alone carries the whole matrix (and is left out where that is not finite).
    const bool canvas = drawn > 1 && contentDepth + 1 <= PAGE_MAX_MARKUP_DEPTH;
    std::vector<pdfmatrix> alone(canvas ? 0 : (size_t)count);
    for (size_t i = 0; i < alone.size(); i++) {
        pdfmatrix along = {1, 0, 0, 1, glyphs[i].pen, 0};
        ConcatMatrix(&place, &along, &alone[i]);
        if (!XpsFinite(alone[i]))
            keys[i] = -1;
    }
    auto head = [&](int i, MarkupBlock& block) {
        char* p = block.Room(kPiece + kPlaceRoom);
        memcpy(p, open, kPiece);
        size_t n = openLength;
        n += FormatXpsUnsigned((unsigned)keys[i], p + n);
        memcpy(p + n, "}\"", 2);
        n += 2;
        if (canvas && glyphs[i].pen != 0) {
            memcpy(p + n, kMove, sizeof kMove - 1);
            n += sizeof kMove - 1;
            n += FormatXpsNumber(glyphs[i].pen, p + n);
            memcpy(p + n, ",0\"", 3);
            n += 3;
        }
        block.Used(n);
        if (!canvas) {
            const XpsMatrix m(alone[i]);
            block.Add(" RenderTransform=\"");
            block.Add(m.text, m.length);
            block.Add("\"", 1);
        }
    };
    if (canvas) {
        // The matrix as XpsMatrix writes it, its first four numbers made again only where
        // they differ from the last canvas's.
        const double turn[4] = {place.a, place.b, place.c, place.d};
        if (canvasTurnText.empty() || memcmp(turn, canvasTurn, sizeof turn) != 0) {
            memcpy(canvasTurn, turn, sizeof turn);
            canvasTurnText.clear();
            for (double v : turn) {
                const XpsNumber n(v);
                canvasTurnText.append(n.text, n.length).append(1, ',');
            }
        }
        MarkupBlock block(this);
        block.Add("<Canvas RenderTransform=\"");
        block.Add(canvasTurnText.data(), canvasTurnText.size());
        block.Number(place.e);
        block.Add(",", 1);
        block.Number(place.f);
        block.Add("\">\n", 3);
    }
    // Every fill before every stroke, as one path of all the outlines paints them.
    if (!fillColour.empty()) {
        char paint[kPiece] = {};
        const size_t paintLength = 7 + fillColour.size() + 4;
        if (paintLength <= kPiece) {
            memcpy(paint, " Fill=\"", 7);
            memcpy(paint + 7, fillColour.data(), fillColour.size());
            memcpy(paint + 7 + fillColour.size(), "\"/>\n", 4);
        }
        MarkupBlock block(this);
        for (int i = 0; i < count; i++) {
            if (keys[i] < 0)
                continue;
            head(i, block);
            if (paintLength <= kPiece) {
                memcpy(block.Room(kPiece), paint, kPiece);
                block.Used(paintLength);
            } else {
                block.Add(" Fill=\"", 7);
                block.Add(fillColour.data(), fillColour.size());
                block.Add("\"/>\n", 4);
            }
        }
    }
    if (!strokeColour.empty()) {
        const std::string tail = std::string("StrokeThickness=\"") + XpsNumber(width / scale).text +
                                 "\" Stroke=\"" + strokeColour + "\"/>\n";
        for (int i = 0; i < count; i++) {
            if (keys[i] < 0)
                continue;
            {
                MarkupBlock block(this);
                head(i, block);
                block.Add(" \n", 2);
            }
            StrokeAttributes(gs, true);
            Out(tail);
        }
    }
    if (canvas)
        Put("</Canvas>\n", 10);
    return true;
}

int XpsPage::ShowTextEx(GState* gs, char* text, const char* fontFile, double fontSize, double* glyphs,
                        const unsigned int* glyphIndices)
{
    // A run without glyphs would be an empty Glyphs element, which readers reject.
    if (!Writing() || !gs || !fontFile || !glyphs || glyphs[0] == 0.0)
        return 0;
    if (!XpsFinite(fontSize) || fontSize == 0.0)
        return 0;
    pdfmatrix r = GlyphRunMatrix(gs);
    // The em size must be positive: a negative size turns the glyphs round through the matrix.
    if (fontSize < 0) {
        fontSize = -fontSize;
        r.a = 0.0 - r.a;
        r.b = 0.0 - r.b;
        r.c = 0.0 - r.c;
        r.d = 0.0 - r.d;
    }
    if (!XpsFinite(r))
        return 0;

    const XpsMatrix transform(r);
    {
        MarkupBlock block(this);
        block.Add("<Glyphs FontUri=\"/Resources/");
        block.Add(fontFile);
        block.Add("\"   FontRenderingEmSize=\"");
        block.Number(fontSize);
        block.Add("\"  OriginX=\"0\"  OriginY=\"0\"  RenderTransform=\"");
        block.Add(transform.text, transform.length);
        block.Add("\" \n");
        if (Translucent(gs->fillAlpha)) {
            block.Add("Opacity=\"");
            block.Number(gs->fillAlpha);
            block.Add("\" \n");
        }
        // Advances are written in hundredths of the em.
        block.Add(" Indices=\"");
        for (int i = 0; glyphs[2 * i] != 0.0; i++) {
            char* entry = block.Room(3 * XPS_NUMBER_CHARS);
            size_t n = 0;
            if (i > 0)
                entry[n++] = ';';
            if (!text)
                n += FormatXpsNumber(glyphs[2 * i], entry + n);
            else if (glyphIndices && glyphIndices[i])
                // A glyph the font's character map would not find for the character.
                n += FormatXpsUnsigned(glyphIndices[i], entry + n);
            entry[n++] = ',';
            n += FormatXpsNumber(glyphs[2 * i + 1] / 10, entry + n);
            block.Used(n);
        }
        block.Add("\"\n UnicodeString=\"");
        for (int i = 0; text && glyphs[2 * i] != 0.0; i++) {
            char* entry = block.Room(3 * XPS_NUMBER_CHARS);
            double code = glyphs[2 * i];
            size_t n = 0;
            if (i == 0 && code == '{') {
                // A leading brace would open a markup extension.
                entry[n++] = '{';
                entry[n++] = '}';
            }
            // A code that cannot stand as a character shows the replacement character.
            n += FormatXpsCharRef(ReferenceAllowed(code) ? (unsigned long)code : 0xFFFDul,
                                  entry + n);
            block.Used(n);
        }
        block.Add("\" >\n");
    }
    SetFill(gs, true);
    Put("</Glyphs>\n");
    return 0;
}

int XpsPage::FillText(GState* gs)
{
    std::string data;
    if (!Writing() || !gs || !XpsFinite(gs->tm) || !XpsPathData(gs->path, nullptr, &data))
        return 0;
    Out("<!-- Type1 txt -->\n<Path RenderTransform=\"%s\" \n", XpsMatrix(gs->tm).text);
    if (Translucent(gs->fillAlpha))
        Out("Opacity=\"%s\" \n", XpsNumber(gs->fillAlpha).text);
    Out("Data=\"F1");
    Out(data);
    Out("\" >");
    SetFill(gs, false);
    Out("</Path>\n");
    return 0;
}

// Nothing in the conversion calls this: a run of characters without advances.
int XpsPage::ShowText(GState* gs, char* text, char* font, double size)
{
    if (!Writing() || !gs || !text || !text[0] || !font || !XpsFinite(size) || !(size > 0))
        return 0;
    pdfmatrix r = GlyphRunMatrix(gs);
    if (!XpsFinite(r))
        return 0;
    std::string chars;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        if (!ReferenceAllowed(*p))
            continue;
        if (chars.empty() && *p == '{')
            chars += "{}";
        char ref[XPS_NUMBER_CHARS];
        chars.append(ref, FormatXpsCharRef(*p, ref));
    }
    if (chars.empty())
        return 0;
    Out("<Glyphs FontUri=\"/Resources/%s\"   FontRenderingEmSize=\"%s\"  OriginX=\"0\"  "
        "OriginY=\"0\"  RenderTransform=\"%s\" \n",
        font, XpsNumber(size).text, XpsMatrix(r).text);
    Out(" UnicodeString=\"");
    Out(chars);
    Out("\" >\n");
    SetFill(gs, true);
    Out("</Glyphs>\n");
    return 0;
}
