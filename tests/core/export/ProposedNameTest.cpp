// SPDX-License-Identifier: Apache-2.0
#include "export/TableExport.h"

#include <gtest/gtest.h>

using lindrel::proposedExportName;

// Pins how proposedExportName swaps an extension: the text from the last dot of the last path
// element gives way, and without such a dot the new extension is appended.
TEST(ProposedExportName, replacesOnlyTheExtensionOfTheLastPathElement)
{
    EXPECT_EQ(proposedExportName("/data/orders.txt", ".html"), "/data/orders.html");
    EXPECT_EQ(proposedExportName("/data/orders", ".html"), "/data/orders.html");
    // The dot in data.d belongs to a folder and must stay.
    EXPECT_EQ(proposedExportName("/data.d/orders", ".html"), "/data.d/orders.html");
    EXPECT_EQ(proposedExportName("/data/a.b.c", ".xls"), "/data/a.b.xls");
    EXPECT_EQ(proposedExportName("", ".html"), ".html");
    EXPECT_EQ(proposedExportName("orders.", ".html"), "orders.html");
}
