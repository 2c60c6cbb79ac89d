// Sharp text on high-density screens: the backing image has the screen's
// device pixel ratio, and glyphs are drawn at that resolution (their edges
// fall inside 2 x 2 device blocks, with anti-aliased shades), not as one
// logical pixel blown up. The test runs at the ratio the environment sets
// (ctest also runs it with QT_SCALE_FACTOR=2).
#include "tests/window/clientfixture.h"

#include <cstdlib>
#include <set>

#include "window/window.h"

TEST_F(ClientTest, BackingImageHasTheScreensPixelRatioAndSharpGlyphs)
{
    const char *factor = std::getenv("QT_SCALE_FACTOR");
    double ratio = factor ? std::atof(factor) : 1.0;
    compare("WMWMWMWM @@@@ xxxx &&&&\n", "WMWMWMWM @@@@ xxxx &&&&\n");
    sizeForPage(10, 40);
    repaint();
    ASSERT_DOUBLE_EQ(pmtestDevicePixelRatio(client), ratio);
    ULONG background = pixel(layout.textWidth - 2, rowBottom(0) + layout.lineHeight / 2);

    // The first row's text, in device pixels.
    LONG r = (LONG)ratio;
    LONG x0 = 2 * layout.charWidth * r, x1 = 25 * layout.charWidth * r;
    LONG y0 = rowBottom(0) * r, y1 = (rowTop(0) + 1) * r;
    ULONG probe;
    ASSERT_TRUE(pmtestQueryDevicePixel(client, x1, y1 - 1, &probe));
    ASSERT_FALSE(pmtestQueryDevicePixel(client, layout.clientWidth * r, 0, &probe));

    std::set<ULONG> shades;
    int inked = 0, split = 0;
    for (LONG y = y0; y + 1 < y1; y += 2)
        for (LONG x = x0; x + 1 < x1; x += 2) {
            ULONG block[4];
            for (int i = 0; i < 4; ++i) pmtestQueryDevicePixel(client, x + i % 2, y + i / 2, &block[i]);
            bool any = false, uniform = true;
            for (int i = 0; i < 4; ++i) {
                any = any || block[i] != background;
                uniform = uniform && block[i] == block[0];
                shades.insert(block[i]);
            }
            inked += any;
            split += any && !uniform;
        }
    ASSERT_GT(inked, 20) << "no text drawn";
    EXPECT_GT(shades.size(), 4u) << "no anti-aliased shades";
    if (ratio >= 2) {
        // Drawn at full resolution, most inked blocks hold an edge.
        EXPECT_GT(split * 4, inked) << split << " of " << inked << " inked blocks hold an edge";
    }
}
