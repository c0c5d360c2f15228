#include "platform/url/FBase64.h"

#include "platform/keys/FProtectedData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FBase64, EncodesGroupsWithPadding)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"abc", "YWJj"},   {"ab", "YWI="},           {"a", "YQ=="},
        {"user:pass", "dXNlcjpwYXNz"}, {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {"\x7F~?", "f34/"},
    };
    for (const Case& c : cases) {
        CmCString text(c.in);
        EXPECT_TRUE(base64Encode(text)) << c.in;
        EXPECT_STREQ(text.getText(), c.out) << c.in;
        EXPECT_EQ(text.length(), (std::string(c.in).size() + 2) / 3 * 4) << c.in;
        EXPECT_TRUE(base64Decode(text)) << c.in;
        EXPECT_STREQ(text.getText(), c.in) << "round trip";
    }
}

TEST(FBase64, RefusesWhatItCannotCarry)
{
    for (const char* in : {"", "caf\xE9", "\x80"}) {
        CmCString text(in);
        EXPECT_FALSE(base64Encode(text)) << in;
        EXPECT_STREQ(text.getText() ? text.getText() : "", in) << "left unchanged";
    }
    CmCString null;
    EXPECT_FALSE(base64Encode(null));
    EXPECT_FALSE(base64Decode(null));

    const char* refused[] = {
        "",        // empty
        "YWJ",     // length no multiple of 4
        "YWJjZ",   // likewise
        "=YWJ",    // likewise
        "YW=j",    // a character after padding
        "YW*j",    // outside the alphabet
        "YWJ\n",   // line breaks are not part of the form
        "gA==",    // decodes to the byte 128
        "/w==",    // decodes to 255
        "YQ/=",    // the unfinished last byte would hold the high bit
    };
    for (const char* in : refused) {
        CmCString text(in);
        EXPECT_FALSE(base64Decode(text)) << in;
        EXPECT_STREQ(text.getText() ? text.getText() : "", in) << "left unchanged";
    }
}

TEST(FBase64, DecodingEndsAtTheFirstZeroByte)
{
    CmCString text("YQBi"); // a, 0, b
    EXPECT_TRUE(base64Decode(text));
    EXPECT_STREQ(text.getText(), "a");
    CmCString bits("QR=="); // the unfinished byte's bits stay as they are
    EXPECT_TRUE(base64Decode(bits));
    EXPECT_EQ(std::string(bits.getText()), std::string("A\x10"));
}

} // namespace

// A string that held a secret is overwritten in its own block and reads empty.
TEST(FProtectedData, WipingAStringOverwritesItsCharacters)
{
    CmCString secret("joe:open sesame");
    const char* block = secret.getText();
    const size_t length = std::strlen(block);
    wipeSecret(secret);
    EXPECT_EQ(std::string(block, length), std::string(length, '\0'));
    EXPECT_TRUE(secret.isEmpty());
    CmCString empty;
    wipeSecret(empty);
    EXPECT_TRUE(empty.isEmpty());
}
