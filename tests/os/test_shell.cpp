#include <gtest/gtest.h>

#include <vector>

#include "os/Shell.h"
#include "rtl/SysUtils.h"

namespace {

struct Recorder {
    std::vector<String> Opened;
    os::TURLOpener Previous;
    Recorder() {
        Previous = os::SetURLOpener([this](const String& URL) {
            Opened.push_back(URL);
            return true;
        });
    }
    ~Recorder() { os::SetURLOpener(Previous); }
};

}  // namespace

TEST(Shell, AllowedSchemes) {
    struct { const char16_t* URL; bool Allowed; } Cases[] = {
        {u"http://example.com", true},
        {u"https://example.com/a%20b?x=1#f", true},
        {u"HTTPS://EXAMPLE.COM", true},
        {u"ftp://files.example.com/pub/x.zip", true},
        {u"mailto:someone@example.com", true},
        {u"mailto:someone@example.com?subject=Hi%20there", true},
        {u"file:///usr/bin/xterm", false},
        {u"file://localhost/etc/passwd", false},
        {u"javascript:alert(1)", false},
        {u"data:text/html,<script>", false},
        {u"/usr/bin/xterm", false},
        {u"xterm", false},
        {u"./run.sh", false},
        {u"smb://host/share", false},
        {u"sftp://host/x", false},
        {u"httpx://host", false},
        {u"http", false},
        {u":http://x", false},
        {u" http://x", false},          // no scheme before the blank
        {u"http://x\r\nHeader: y", false},
        {u"https://x/\x7F", false},
        {u"", false},
    };
    for (const auto& C : Cases) EXPECT_EQ(os::IsAllowedURL(C.URL), C.Allowed) << rtl::ToUTF8(C.URL);
}

TEST(Shell, OpensOnlyAllowedThroughTheOpener) {
    Recorder R;
    EXPECT_TRUE(os::ShellOpenURL(u"https://example.com"));
    EXPECT_FALSE(os::ShellOpenURL(u"file:///bin/sh"));
    EXPECT_FALSE(os::ShellOpenURL(u"sh -c 'rm -rf ~'"));
    EXPECT_EQ(R.Opened, std::vector<String>{u"https://example.com"});
}

TEST(Shell, SetURLOpenerAnswersThePreviousOne) {
    int Calls = 0;
    os::TURLOpener First = [&](const String&) { ++Calls; return true; };
    const os::TURLOpener Original = os::SetURLOpener(First);
    const os::TURLOpener Back = os::SetURLOpener(nullptr);
    ASSERT_TRUE(static_cast<bool>(Back));
    EXPECT_TRUE(Back(u"x"));
    EXPECT_EQ(Calls, 1);
    os::SetURLOpener(Original);
}
