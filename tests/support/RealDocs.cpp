/*
 * Builds the test rows: Row makes a row with default status and bounds, and RealDocs gathers every
 * section's rows into one list.
 */
#include "RealDocs.h"

namespace testpdf {

RealDoc Row(const std::string& name, std::function<std::string()> make)
{
    RealDoc row;
    row.name = name;
    row.make = std::move(make);
    return row;
}

std::vector<RealDoc> RealDocs()
{
    std::vector<RealDoc> rows;
    // Each section appends to the same vector, so rows come out in this section order.
    ObjectTables(&rows);
    LargeDocuments(&rows);
    FormsAndGroups(&rows);
    ImagesAndMasks(&rows);
    FontCases(&rows);
    RefusalsAndMessages(&rows);
    return rows;
}

}  // namespace testpdf
