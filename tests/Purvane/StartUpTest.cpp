// The program's start-up as the framework runs it: InitInstance is the whole run. With nothing of
// the product line on the machine the run removes nothing; what it leaves behind for the
// process is checked here.
#include <gtest/gtest.h>
#include <windows.h>
#include "CWinApp.h"
#include "PurvaneApp.h"
#include "ZovYPathSpecR.h"
#include "ZovYPathSpecString.h"

// Path objects made during and after the run hold UTF-8; before it they have no code page.
TEST(StartUp, RunSetsTheDefaultPathCodePageToUtf8) {
    const INT32U saved = ZovYPathSpecDefaultCodePage;
    ZovYPathSpecDefaultCodePage = 0xFFFFFFFFu;  // as the process starts
    const ZovYPathSpecString early;
    EXPECT_EQ(0xFFFFFFFFu, early.codePage);

    ASSERT_EQ(&theApp, AfxGetApp());
    EXPECT_EQ(0, AfxWinMain(::GetModuleHandleW(nullptr)));  // InitInstance returns FALSE: no message loop

    EXPECT_EQ(65001u, ZovYPathSpecDefaultCodePage);
    const ZovYPathSpecR later;
    EXPECT_EQ(65001u, later.codePage);
    EXPECT_EQ(65001u, later.folder.pathString.codePage);
    EXPECT_EQ(65001u, later.file.extension.codePage);
    EXPECT_EQ(0xFFFFFFFFu, early.codePage);  // objects made before keep theirs
    ZovYPathSpecDefaultCodePage = saved;
}
