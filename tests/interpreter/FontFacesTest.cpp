// Faces kept open between shows.
#include <gtest/gtest.h>

#include "Interpreter/TextShow.h"
#include "Resources/Fonts/BaseFonts.h"

#include FT_FREETYPE_H

namespace {

// Every outline is drawn at 1000 pixels per em. A request for that size is left out where the
// face has it already, and made again where some other size was asked for in between.
TEST(FontFaces, AFaceIsSizedAnewOnlyWhereItsSizeChanged)
{
    textshow::Key name("Helvetica");
    unsigned int length = 0;
    const unsigned char* data = GetStandardFontdata(&name, &length);
    ASSERT_NE(data, nullptr);
    FT_Face face = textshow::FaceOfData(data, length);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->size, nullptr);

    textshow::SizeThousandPerEm(face);
    const FT_Size_Metrics sized = face->size->metrics;
    EXPECT_EQ(1000, sized.x_ppem);
    EXPECT_EQ(1000, sized.y_ppem);
    textshow::SizeThousandPerEm(face);
    EXPECT_EQ(sized.x_scale, face->size->metrics.x_scale);

    ASSERT_EQ(0, FT_Set_Char_Size(face, 12 * 64, 12 * 64, 72, 72));
    ASSERT_EQ(12, face->size->metrics.x_ppem);
    textshow::SizeThousandPerEm(face);
    EXPECT_EQ(1000, face->size->metrics.x_ppem);
    EXPECT_EQ(1000, face->size->metrics.y_ppem);
    EXPECT_EQ(sized.x_scale, face->size->metrics.x_scale);
    EXPECT_EQ(sized.y_scale, face->size->metrics.y_scale);
}

}  // namespace
