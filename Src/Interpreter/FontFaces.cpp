// FreeType faces kept open for the glyph-run and outline roads.
//
// Faces stay open from one show to the next: opening a Type 1 program decrypts and parses all
// of it, which a page of many short shows would otherwise do for each. A face of the built-in
// data is known by that data; a face of a file by the file itself, so that a file written
// anew under the same name (by a later conversion) is opened anew. A font file the conversion
// extracted is looked up on disk once: its record then names the face by its serial number.
// The library closes what is left open when the process ends.
#include "Interpreter/TextShow.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <sys/stat.h>
#include <vector>

#include "Resources/Fonts/FontEng.h"

#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

namespace textshow {

namespace {

struct OpenFace {
    const unsigned char* data;  // built-in data, or null for a file
    std::string path;
    dev_t dev;
    ino_t ino;
    off_t size;
    struct timespec mtime;
    FT_Face face;
    unsigned long long serial;  // no other face the process opens has it
    // Glyph indices by name: every name the face gives its glyphs (the first glyph of a name
    // wins, as FreeType's own search finds it), made at the first lookup, and the answers
    // FreeType gave for names outside it.
    std::unordered_map<std::string, unsigned int> byName;
    bool namesRead = false;
    // Glyph indices of the codes 0 to 255 through a character map, by that map.
    std::map<FT_CharMap, std::vector<unsigned int>> byCode;
    // Hinted outlines as loaded at the pen's origin, for the size in `outlineScale`: hinting
    // a glyph at 1000 pixels per em costs far more than moving it. Those of the face's glyphs
    // by their index (made at the first), any other index FreeType loads (a CID of a
    // CID-keyed program) in a map.
    std::vector<std::unique_ptr<KeptGlyph>> outlines;
    std::unordered_map<unsigned int, KeptGlyph> outlinesPast;
    FT_Fixed outlineScale[2] = {0, 0};
    // The size as the last request for 1000 pixels per em left it (no request yet while
    // x_ppem is 0), and whether every request must be made anew: a request resets a TrueType
    // face's hinting state, which its glyph programs may change.
    FT_Size_Metrics sized = {};
    bool resizeEveryTime = false;
};

enum { FACES_KEPT = 16 };
std::vector<OpenFace> openFaces;  // oldest first
unsigned long long lastSerial = 0;

FT_Face KeepFace(OpenFace f)
{
    f.serial = ++lastSerial;
    const char* format = FT_Get_Font_Format(f.face);
    f.resizeEveryTime = !format || strcmp(format, "TrueType") == 0;
    if (openFaces.size() >= FACES_KEPT) {
        FT_Done_Face(openFaces.front().face);
        openFaces.erase(openFaces.begin());
    }
    FT_Face face = f.face;
    openFaces.push_back(std::move(f));
    return face;
}

OpenFace* OpenFaceOf(FT_Face face)
{
    for (OpenFace& f : openFaces)
        if (f.face == face)
            return &f;
    return nullptr;
}

}  // namespace

// FT_Get_Char_Index of the codes 0 to 255 through the face's selected map.
void CodesThroughCharmap(FT_Face face, unsigned int glyphs[256])
{
    OpenFace* f = OpenFaceOf(face);
    std::vector<unsigned int>* kept = nullptr;
    if (f) {
        kept = &f->byCode[face->charmap];
        if (kept->size() == 256) {
            memcpy(glyphs, kept->data(), 256 * sizeof(unsigned int));
            return;
        }
    }
    for (unsigned int c = 0; c < 256; c++)
        glyphs[c] = FT_Get_Char_Index(face, c);
    if (kept)
        kept->assign(glyphs, glyphs + 256);
}

void SizeThousandPerEm(FT_Face face)
{
    OpenFace* f = OpenFaceOf(face);
    if (f && !f->resizeEveryTime && face->size && f->sized.x_ppem != 0) {
        const FT_Size_Metrics& now = face->size->metrics;
        if (now.x_ppem == f->sized.x_ppem && now.y_ppem == f->sized.y_ppem &&
            now.x_scale == f->sized.x_scale && now.y_scale == f->sized.y_scale)
            return;
    }
    if (FT_Set_Char_Size(face, 64000, 64000, 72, 72) == 0 && f && face->size)
        f->sized = face->size->metrics;
}

// FT_Load_Glyph at the pen's origin, kept for the face: FreeType moves an outline by the
// transform's offset only after hinting it, so one load serves every pen position.
KeptGlyph* LoadGlyph(FT_Face face, unsigned int gi, FT_Int32 flags, KeptGlyph* scratch)
{
    OpenFace* f = OpenFaceOf(face);
    KeptGlyph* g = scratch;
    if (f && face->size) {
        if (f->outlineScale[0] != face->size->metrics.x_scale ||
            f->outlineScale[1] != face->size->metrics.y_scale) {
            f->outlines.clear();
            f->outlinesPast.clear();
            f->outlineScale[0] = face->size->metrics.x_scale;
            f->outlineScale[1] = face->size->metrics.y_scale;
        }
        if (face->num_glyphs > 0 && gi < (unsigned long)face->num_glyphs) {
            if (f->outlines.empty())
                f->outlines.resize((size_t)face->num_glyphs);
            std::unique_ptr<KeptGlyph>& kept = f->outlines[gi];
            if (kept)
                return kept.get();
            kept.reset(new KeptGlyph);
            g = kept.get();
        } else {
            auto found = f->outlinesPast.find(gi);
            if (found != f->outlinesPast.end())
                return &found->second;
            g = &f->outlinesPast[gi];
        }
    }
    // Nothing of the glyph loaded before may stay with this one.
    if (g == scratch)
        *scratch = KeptGlyph();
    FT_Set_Transform(face, nullptr, nullptr);
    g->error = FT_Load_Glyph(face, gi, flags);
    if (g->error == 0 && !face->glyph)
        g->error = -1;
    if (g->error != 0)
        return g;
    const FT_GlyphSlot slot = face->glyph;
    g->advance = slot->advance.x;
    g->isOutline = slot->format == FT_GLYPH_FORMAT_OUTLINE;
    const FT_Outline& o = slot->outline;
    if (g->isOutline && o.n_points > 0 && o.points && o.tags) {
        g->points.assign(o.points, o.points + o.n_points);
        g->tags.assign(o.tags, o.tags + o.n_points);
    }
    if (g->isOutline && o.n_contours > 0 && o.contours)
        g->contours.assign(o.contours, o.contours + o.n_contours);
    return g;
}

// Every glyph name of the face into f->byName; a name FreeType would cut short is left to
// its own search.
static void ReadGlyphNames(OpenFace* f)
{
    f->namesRead = true;
    FT_Face face = f->face;
    if (!FT_HAS_GLYPH_NAMES(face))
        return;
    char name[256];
    for (FT_Long gi = 0; gi < face->num_glyphs; gi++) {
        if (FT_Get_Glyph_Name(face, (FT_UInt)gi, name, sizeof name) != 0 || !name[0] ||
            strlen(name) >= sizeof name - 1)
            continue;
        f->byName.emplace(name, (unsigned int)gi);
    }
}

unsigned int GlyphNamed(FT_Face face, const char* name)
{
    OpenFace* f = OpenFaceOf(face);
    if (!f)
        return FT_Get_Name_Index(face, name);
    if (!f->namesRead)
        ReadGlyphNames(f);
    std::string key(name);
    auto it = f->byName.find(key);
    if (it != f->byName.end())
        return it->second;
    unsigned int gi = FT_Get_Name_Index(face, name);
    f->byName.emplace(std::move(key), gi);
    return gi;
}

FT_Face FaceOfData(const unsigned char* data, unsigned int length)
{
    for (const OpenFace& f : openFaces)
        if (f.data == data)
            return f.face;
    FT_Face face = nullptr;
    FT_Library library = FontEng::Library();
    if (!library || FT_New_Memory_Face(library, data, (FT_Long)length, 0, &face) != 0 || !face)
        return nullptr;
    return KeepFace(
        {data, std::string(), 0, 0, 0, {0, 0}, face, 0, {}, false, {}, {}, {}, {0, 0}, {}, false});
}

FT_Face FaceOfFile(const char* path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0)
        return nullptr;
    for (size_t i = 0; i < openFaces.size(); i++) {
        const OpenFace& f = openFaces[i];
        if (f.data || f.path != path)
            continue;
        if (f.dev == st.st_dev && f.ino == st.st_ino && f.size == st.st_size &&
            f.mtime.tv_sec == st.st_mtim.tv_sec && f.mtime.tv_nsec == st.st_mtim.tv_nsec)
            return f.face;
        FT_Done_Face(f.face);
        openFaces.erase(openFaces.begin() + (long)i);
        break;
    }
    FT_Face face = nullptr;
    FT_Library library = FontEng::Library();
    if (!library || FT_New_Face(library, path, 0, &face) != 0 || !face)
        return nullptr;
    return KeepFace({nullptr, path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, face, 0, {},
                     false, {}, {}, {}, {0, 0}, {}, false});
}

FT_Face FaceOfExtracted(const char* path, FontInfo* record)
{
    if (!record)
        return FaceOfFile(path);
    for (const OpenFace& f : openFaces)
        if (record->face != 0 && f.serial == record->face)
            return f.face;
    FT_Face face = FaceOfFile(path);
    const OpenFace* f = face ? OpenFaceOf(face) : nullptr;
    record->face = f ? f->serial : 0;
    return face;
}

}  // namespace textshow
