/*
 * Checks how a link label opens its address, remembers a visit and words its errors. The opener
 * and the warning sink are static and replaced here, so no browser starts and the warnings collect
 * in a list. The number the opener returns decides whether a link becomes visited or a warning is
 * sent.
 */
#include "controls/hyper_link.h"

#include <gtest/gtest.h>

namespace keyvane {
namespace {

class HyperLinkTest : public ::testing::Test {
  protected:
    HyperLinkTest() {
        CHyperLink::SetWarningSink([this](const QString& text) { warnings << text; });
    }
    // Both replacements outlive a test unless they are reset, and the sink holds this fixture's
    // address.
    ~HyperLinkTest() override {
        CHyperLink::SetOpener(nullptr);
        CHyperLink::SetWarningSink(nullptr);
    }
    QStringList warnings;
};

TEST_F(HyperLinkTest, ErrorTexts) {
    EXPECT_EQ(CHyperLink::ErrorText(26),
              QStringLiteral("Unable to open hyperlink:\n\nA sharing violation occurred. "));
    EXPECT_EQ(CHyperLink::ErrorText(2),
              QStringLiteral("Unable to open hyperlink:\n\nThe specified file was not found."));
    EXPECT_EQ(CHyperLink::ErrorText(99),
              QStringLiteral("Unable to open hyperlink:\n\nUnknown Error (99) occurred."));
}

TEST_F(HyperLinkTest, OpenMarksVisitedOrWarns) {
    CHyperLink link;
    link.setText(QStringLiteral("https://example.org/"));
    // Attach takes the address from the label's text when none was set.
    link.Attach();
    EXPECT_EQ(link.url(), QStringLiteral("https://example.org/"));
    QString opened;
    CHyperLink::SetOpener([&](const QString& url) {
        opened = url;
        return 26;
    });
    EXPECT_FALSE(link.Open());
    EXPECT_FALSE(link.visited());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], CHyperLink::ErrorText(26));
    EXPECT_EQ(opened, QStringLiteral("https://example.org/"));
    CHyperLink::SetOpener([](const QString&) { return 42; });
    EXPECT_TRUE(link.Open());
    EXPECT_TRUE(link.visited());
    // The stored number has red in its lowest byte, so 0x8B1A55 reads as red 0x55, green 0x1A and
    // blue 0x8B.
    EXPECT_EQ(link.CurrentColour(), QColor(0x55, 0x1A, 0x8B));  // stored 0x8B1A55
}

TEST_F(HyperLinkTest, RefusesAddressesThatAreNotWebOrMail) {
    CHyperLink link;
    for (const char* url : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)"}) {
        link.SetURL(QString::fromLatin1(url));
        EXPECT_FALSE(link.Open()) << url;
    }
    // Each refused address gives one warning of its own.
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_EQ(warnings[0], CHyperLink::ErrorText(5));
}

}  // namespace
}  // namespace keyvane
