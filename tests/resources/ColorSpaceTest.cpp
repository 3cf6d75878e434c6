/*
 * Tests colour-space handling: NameToCS maps names to codes, GetColorSpace builds records from
 * small documents assembled with PdfBuilder, LabToRgb converts Lab colours, and IndexToPng writes
 * indexed pixels out as PNG files. Hex, Describe and Bytes turn records and byte runs into text,
 * so each case compares one expected string. ReadRgbPng reads a written file back with libpng in
 * that same text form. Every GetColorSpace case starts from a fresh document, and the fixture
 * objects 13 to 17 are present in each one.
 */
#include "Resources/ColorSpace.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PageTreeDoc.h"
#include "Pdf/Limits.h"
#include "PdfBuilder.h"
#include "TestUtil.h"

using pagetreetest::Doc;
using pagetreetest::Name;

namespace {

// Two lowercase hex digits per byte, with no separators; for example the bytes 0xff, 0x00 give
// "ff00".
std::string Hex(const unsigned char* p, int n)
{
    std::string s;
    // Room for two digits and the terminating NUL, because snprintf always writes the NUL.
    char b[4];
    for (int i = 0; i < n; i++) {
        snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s;
}

// A record as text. Palettes show their first three entries and how many of all 256
// entries are not black, so an entry filled from beyond the file's data shows up.
std::string Describe(ColorSpaceRecord* r)
{
    // A record that GetColorSpace refused to build shows as "null", which is how the unsupported
    // cases are expected.
    if (!r)
        return "null";
    std::string s = "cs " + std::to_string(r->cs);
    if (IndexColorSpace* x = AsIndexed(r)) {
        int lit = 0;
        for (int i = 0; i < INDEX_PALETTE_ENTRIES; i++)
            lit += (x->lookup[i * 3] | x->lookup[i * 3 + 1] | x->lookup[i * 3 + 2]) != 0;
        s += " base " + std::to_string(x->base) + " hival " + std::to_string(x->hival) + " " +
             Hex(x->lookup, 3) + " " + Hex(x->lookup + 3, 3) + " " + Hex(x->lookup + 6, 3) +
             " lit " + std::to_string(lit);
    } else if (IccColorSpace* x = AsIcc(r)) {
        s += " alt " + std::to_string(x->alternate) + " N " + std::to_string(x->N);
    }
    return s;
}

// A run of n copies of byte v; for example Bytes(6, 0x7f) gives six 0x7f bytes for a raw palette
// stream.
std::string Bytes(int n, unsigned char v)
{
    return std::string((size_t)n, (char)v);
}

TEST(ColorSpace, NameToCS)
{
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"DeviceGray", 1}, {"DeviceRGB", 2}, {"DeviceCMYK", 3}, {"Pattern", 4}, {"ICCBased", 5},
        {"Indexed", 6},    {"CalGray", 7},   {"CalRGB", 8},     {"G", 9},       {"devicergb", 9},
    };
    // Matching is exact and case-sensitive: "devicergb" gets the same code as the unknown name
    // "G", not the DeviceRGB code.
    for (const auto& c : cases) {
        Name n(c.name);
        EXPECT_EQ(NameToCS(&n), c.code) << c.name;
    }
    PdfNumber notAName;
    // An object that is not a name is handled without a cast. A null pointer is also accepted and
    // gives the same answer.
    EXPECT_EQ(NameToCS(&notAName), CS_OTHER);
    EXPECT_EQ(NameToCS(nullptr), CS_OTHER);
}

// Each case's colour space is object 1 (given by reference, which also covers the
// road through a referenced array); the other objects are what it points to.
TEST(ColorSpace, GetColorSpace)
{
    // Entry i holds the bytes i, 255 - i and 0x11. The constant 0x11 keeps every entry nonblack,
    // so a fully decoded 256-entry palette shows "lit 256".
    const std::string palette768 = [] {
        std::string p;
        for (int i = 0; i < 256; i++)
            p += std::string{(char)i, (char)(255 - i), (char)0x11};
        return p;
    }();
    const struct {
        const char* what;
        std::string space;
        // Each pair is an object number and a "dict|data" text that is split at the first bar.
        // With "|xyz", for example, the stream dictionary is empty and the data is "xyz".
        std::vector<std::pair<int, std::string>> streams;  // {num, "dict|data"}
        const char* want;
    } cases[] = {
        {"a name", "/DeviceRGB", {}, "cs 2"},
        {"an unknown name", "/Lab", {}, "cs 9"},
        // A bare family name keeps its code but is no indexed or ICC record.
        {"bare Indexed", "/Indexed", {}, "cs 6"},
        {"bare ICCBased", "/ICCBased", {}, "cs 5"},
        {"ICC with N 3 and no Alternate", "[/ICCBased 12 0 R]", {{12, "/N 3|xyz"}},
         "cs 5 alt 2 N 3"},
        {"ICC CMYK", "[/ICCBased 12 0 R]", {{12, "/N 4 /Alternate /DeviceCMYK|x"}},
         "cs 5 alt 3 N 4"},
        {"ICC gray without Alternate", "[/ICCBased 12 0 R]", {{12, "/N 1|x"}}, "cs 5 alt 9 N 1"},
        {"ICC N 3 wins over Alternate", "[/ICCBased 12 0 R]",
         {{12, "/N 3 /Alternate /DeviceGray|x"}}, "cs 5 alt 2 N 3"},
        {"ICC without a reference", "[/ICCBased 12]", {}, "cs 5 alt 9 N 0"},
        {"ICC to a missing object", "[/ICCBased 40 0 R]", {}, "cs 5 alt 9 N 0"},
        {"CalRGB", "[/CalRGB << /WhitePoint [1 1 1] >>]", {}, "null"},
        {"Separation", "[/Separation /Spot /DeviceCMYK 5 0 R]", {}, "null"},
        {"empty array", "[]", {}, "null"},
        {"a number", "7", {}, "null"},

        {"indexed RGB string", "[/Indexed /DeviceRGB 1 <FF000000FF00>]", {},
         "cs 6 base 2 hival 1 ff0000 00ff00 000000 lit 2"},
        {"indexed gray expanded", "[/Indexed /DeviceGray 2 <0080FF>]", {},
         "cs 6 base 1 hival 2 000000 808080 ffffff lit 2"},
        {"indexed CMYK expanded", "[/Indexed /DeviceCMYK 2 <00000000 FF000040 10203040>]", {},
         "cs 6 base 3 hival 2 ffffff 00bfbf af9f8f lit 3"},
        {"indexed over an ICC CMYK base", "[/Indexed [/ICCBased 12 0 R] 0 <00FF0000>]",
         {{12, "/N 4|x"}}, "cs 6 base 5 hival 0 ff00ff 000000 000000 lit 1"},
        {"indexed over an ICC RGB base", "[/Indexed [/ICCBased 12 0 R] 0 <102030>]",
         {{12, "/N 3|x"}}, "cs 6 base 5 hival 0 102030 000000 000000 lit 1"},
        {"indexed base by reference", "[/Indexed 13 0 R 0 <40>]", {},
         "cs 6 base 1 hival 0 404040 000000 000000 lit 1"},
        {"hival above 255 is cut, short palette zero-filled",
         "[/Indexed /DeviceRGB 300 <AABBCC>]", {}, "cs 6 base 2 hival 255 aabbcc 000000 000000 lit 1"},
        {"palette longer than hival needs", "[/Indexed /DeviceRGB 0 <010203040506>]", {},
         "cs 6 base 2 hival 0 010203 000000 000000 lit 1"},
        {"real hival truncated", "[/Indexed /DeviceRGB 1.9 <FF000000FF00>]", {},
         "cs 6 base 2 hival 1 ff0000 00ff00 000000 lit 2"},
        {"negative hival", "[/Indexed /DeviceRGB -1 <FF0000>]", {}, "null"},
        {"hival not a number", "[/Indexed /DeviceRGB /x <FF0000>]", {}, "null"},
        {"too few elements", "[/Indexed /DeviceRGB 1]", {}, "null"},
        {"lookup not a string or stream", "[/Indexed /DeviceRGB 1 7]", {}, "null"},

        {"flate palette stream", "[/Indexed /DeviceRGB 255 9 0 R]",
         {{9, "/Filter /FlateDecode|" + testpdf::Deflate(palette768)}},
         "cs 6 base 2 hival 255 00ff11 01fe11 02fd11 lit 256"},
        {"flate palette named in a one-filter array", "[/Indexed /DeviceRGB 255 9 0 R]",
         {{9, "/Filter [/FlateDecode]|" + testpdf::Deflate(palette768)}},
         "cs 6 base 2 hival 255 00ff11 01fe11 02fd11 lit 256"},
        {"flate palette bigger than the palette", "[/Indexed /DeviceRGB 1 9 0 R]",
         {{9, "/Filter /FlateDecode|" + testpdf::Deflate(palette768)}},
         "cs 6 base 2 hival 1 00ff11 01fe11 000000 lit 2"},
        {"raw palette stream with a hostile Length", "[/Indexed /DeviceRGB 1 9 0 R]",
         {{9, "/Length 99999999|" + Bytes(6, 0x7f)}}, "cs 6 base 2 hival 1 7f7f7f 7f7f7f 000000 lit 2"},
        {"raw palette shorter than hival", "[/Indexed /DeviceRGB 255 9 0 R]",
         {{9, "|" + Bytes(4, 0x22)}}, "cs 6 base 2 hival 255 222222 220000 000000 lit 2"},
        // Lab entries are L, a and b scaled to a byte each over 0..100 and the Range.
        {"indexed over Lab", "[/Indexed [/Lab << /WhitePoint [0.9642 1 0.8249] >>] 2 "
         "<FF8080 008080 808080>]", {}, "cs 6 base 9 hival 2 fffffe 010000 787777 lit 3"},
        {"indexed over Lab with a Range, its dictionary by reference",
         "[/Indexed [/Lab 16 0 R] 0 <88D0C3>]", {}, "cs 6 base 9 hival 0 ff0201 000000 000000 lit 1"},
        {"indexed over a Lab base by reference", "[/Indexed 17 0 R 0 <FF8080>]", {},
         "cs 6 base 9 hival 0 fffffe 000000 000000 lit 1"},
        {"lookup names a plain dictionary", "[/Indexed /DeviceRGB 1 14 0 R]", {}, "null"},
        {"lookup names a string object", "[/Indexed /DeviceRGB 0 15 0 R]", {},
         "cs 6 base 2 hival 0 0a0b0c 000000 000000 lit 1"},
    };
    for (const auto& c : cases) {
        testpdf::PdfBuilder b;
        b.Object(1, c.space);
        // These fixture objects are added to every case, so the cases can reference them: a
        // one-element base array, a plain dictionary, a string, a Lab dictionary with a Range, and
        // a Lab space array.
        b.Object(13, "[/DeviceGray]");
        b.Object(14, "<< /Length 6 >>");
        b.Object(15, "<0A0B0C>");
        b.Object(16, "<< /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>");
        b.Object(17, "[/Lab << /WhitePoint [0.9505 1 1.089] >>]");
        for (const auto& s : c.streams) {
            // Only the first bar splits the text, because deflated data can itself contain '|'
            // bytes.
            size_t bar = s.second.find('|');
            b.Stream(s.first, s.second.substr(0, bar), s.second.substr(bar + 1));
        }
        Doc doc(b, 41);
        // The space is passed as a reference to object 1, so every case first goes through
        // indirect resolution.
        PdfIndirect ref;
        ref.refNum = 1;
        // The caller owns the returned record; unique_ptr frees it even when the expectation below
        // fails.
        std::unique_ptr<ColorSpaceRecord> rec(doc.tree->GetColorSpace(&ref));
        EXPECT_EQ(Describe(rec.get()), c.want) << c.what;
    }
}

TEST(ColorSpace, LabToRgb)
{
    const double d50[3] = {0.9642, 1, 0.8249}, d65[3] = {0.9505, 1, 1.089};
    const double illuminantA[3] = {1.0985, 1, 0.3558};
    // A white point with a negative Y value, used to check that the conversion still produces
    // finite channels.
    const double broken[3] = {0, -1, 0};
    const struct {
        const char* what;
        double lab[3];
        const double* white;
        double rgb[3];
    } cases[] = {
        {"white under D50", {100, 0, 0}, d50, {1, 1, 1}},
        {"white under D65", {100, 0, 0}, d65, {1, 1, 1}},
        {"black", {0, 0, 0}, d50, {0, 0, 0}},
        {"mid grey", {50, 0, 0}, d65, {0.466, 0.466, 0.466}},
        {"sRGB red", {53.24, 80.09, 67.20}, d65, {1, 0, 0}},
        {"sRGB blue", {32.30, 79.19, -107.86}, d65, {0, 0, 1}},
        {"a muted violet", {60, 40, -30}, d65, {0.741, 0.467, 0.776}},
        // One colour under three whites: each is adapted to D65 (Bradford), not scaled.
        {"a violet under D65", {60, 40, -50}, d65, {0.657, 0.479, 0.915}},
        {"the violet under D50", {60, 40, -50}, d50, {0.698, 0.467, 0.918}},
        {"the violet under illuminant A", {60, 40, -50}, illuminantA, {0.779, 0.415, 0.933}},
        {"white under illuminant A", {100, 0, 0}, illuminantA, {1, 1, 1}},
        {"beyond the gamut: clamped", {100, -200, 200}, d65, {0, 1, 0}},
        {"a white point of nonsense still gives finite colours", {50, 0, 0}, broken,
         {0.466, 0.466, 0.466}},
    };
    for (const auto& c : cases) {
        // Channels start at -1, so a channel that LabToRgb never writes fails the comparison
        // instead of passing by chance.
        double rgb[3] = {-1, -1, -1};
        LabToRgb(c.lab, c.white, rgb);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(rgb[i], c.rgb[i], 0.01) << c.what << " channel " << i;
    }
}

// Pixels of an RGB PNG as "rrggbb rrggbb / ..." (rows separated by "/"), read with libpng.
std::string ReadRgbPng(const std::string& path)
{
    png_image img;
    // libpng's simplified API requires the structure to be zeroed before the version is set and
    // the read begins.
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return "unreadable";
    // Grayscale files are rejected, so a writer that dropped colour cannot pass after conversion
    // to RGB.
    if ((img.format & PNG_FORMAT_FLAG_COLOR) == 0) {
        png_image_free(&img);
        return "not RGB";
    }
    // Asking for PNG_FORMAT_RGB makes every pixel three bytes, which matches the Hex(…, 3) call
    // below; PNG_IMAGE_SIZE then sizes the buffer for that format.
    img.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr))
        return "unreadable";
    std::string s;
    for (unsigned y = 0; y < img.height; y++) {
        if (y)
            s += " /";
        for (unsigned x = 0; x < img.width; x++)
            s += (s.empty() ? "" : " ") + Hex(&px[(y * img.width + x) * 3], 3);
    }
    return s;
}

TEST(ColorSpace, IndexToPngUnpacksEveryDepth)
{
    IndexColorSpace ics;
    ics.base = CS_DEVICERGB;
    // hival 3 with 12 lookup bytes gives four RGB entries. Any index from 4 up is outside the
    // palette and is expected to come out black.
    ics.hival = 3;
    memcpy(ics.lookup, "\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    const struct {
        const char* what;
        int width, height, bpc;
        std::vector<unsigned char> data;
        int rc;
        // In the 4-bit case each row of 3 pixels takes 2 bytes, with the last nibble unused. The
        // bytes 0x01 0x20 give indices 0, 1, 2, and 0x3f 0x00 give 3, 15, 0; 15 is above hival and
        // shows as 000000. In the 1-bit case, 0xa0 0x40 give the bits 1010000001, which produce
        // the width-10 row.
        const char* want;  // null: no file
    } cases[] = {
        {"8 bits", 2, 1, 8, {1, 0}, 0, "00ff00 ff0000"},
        {"4 bits, rows padded, index above hival black", 3, 2, 4, {0x01, 0x20, 0x3f, 0x00}, 0,
         "ff0000 00ff00 0000ff / ffffff 000000 ff0000"},
        {"2 bits", 5, 1, 2, {0xe4, 0xc0}, 0, "ffffff 0000ff 00ff00 ff0000 ffffff"},
        {"1 bit, width 10", 10, 1, 1, {0xa0, 0x40}, 0,
         "00ff00 ff0000 00ff00 ff0000 ff0000 ff0000 ff0000 ff0000 ff0000 00ff00"},
        {"16 bits refused", 1, 1, 16, {0, 0}, -1, nullptr},
        {"3 bits refused", 1, 1, 3, {0}, -1, nullptr},
        {"width 0 refused", 0, 1, 8, {0}, -1, nullptr},
        {"negative height refused", 1, -1, 8, {0}, -1, nullptr},
        // Refused before anything is allocated or read: the data is one byte.
        {"a row past the pixel-buffer cap refused", PNG_MAX_BUFFER_BYTES / 3 + 1, 1, 8, {0}, -1,
         nullptr},
        {"width x height past the pixel-buffer cap refused", 32768, PNG_MAX_BUFFER_BYTES / 3 / 32768 + 1,
         8, {0}, -1, nullptr},
    };
    // The tree is built without a document; IndexToPng is only given the record and the raw bytes.
    PdfPageTree tree(nullptr);
    testutil::TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        // Each case writes to its own file, so a refused case cannot find a file left behind by an
        // earlier case. &path[0] passes the path as a writable char pointer.
        std::string path = dir.file("idx" + std::to_string(n++) + ".png");
        // Exactly the bytes the image needs, so any read beyond them is caught.
        std::unique_ptr<unsigned char[]> data(new unsigned char[c.data.size()]);
        memcpy(data.get(), c.data.data(), c.data.size());
        // The argument 1 is passed unchanged to IndexToPng in every case.
        EXPECT_EQ(tree.IndexToPng(&ics, 1, data.get(), c.width, c.height, c.bpc, &path[0]), c.rc)
            << c.what;
        // A case that is accepted must write exactly the expected pixels. A refused case must
        // return -1 and leave no file behind.
        if (c.want)
            EXPECT_EQ(ReadRgbPng(path), c.want) << c.what;
        else
            EXPECT_FALSE(testutil::FileExists(path)) << c.what;
    }
}

}  // namespace
