/*
 * Lists the texts of DXF drawings and checks their order, fields, owners, decoding and errors.
 * Most tests parse the answer through records_of; those about field order or exact spelling look
 * at the raw JSON instead. Broken and oversized files go to apply_edits as well, which must refuse
 * them with the same words. The last tests skip the drawings and call the reader's C functions for
 * JSON numbers and strings directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "drawing_builder.h"
extern "C" {
#include "json_writer.h"
}

using namespace cad_test;
using nlohmann::json;

namespace {

// The expectation does not stop a failed listing; parsing its empty data then throws and ends the
// test.
json records_of(const std::string &dxf) {
  Answer a = list_texts(dxf);
  EXPECT_EQ(a.error, "");
  return json::parse(a.data);
}

std::vector<std::string> handles_of(const json &records) {
  std::vector<std::string> handles;
  for (const auto &r : records) handles.push_back(r["h"]);
  return handles;
}

TEST(CadListTexts, ListsEveryKindInFileOrderButNotDimensionBlockTextsOrTextsWithoutHandle) {
  json records = records_of(dxf_text(sample_drawing()));
  // B2 comes first because BLOCKS precedes ENTITIES. Left out are A2, whose text shows up through
  // dimension 15, and the last TEXT, which has no group 5 and could not be named in an edit.
  EXPECT_EQ(handles_of(records), (std::vector<std::string>{"B2", "10", "11", "13", "15", "16"}));
}

TEST(CadListTexts, RecordsCarryTheirFieldsInOrder) {
  // Kept as text, since the parsed json type sorts its keys and would hide both field order and
  // number spelling.
  std::string text = list_texts(dxf_text(sample_drawing())).data;
  // The stored y of -0.0 is written as 0. The space is model, from owner 1F, although the reactors
  // group names B0 first.
  EXPECT_NE(text.find(R"({"h":"10","k":"text","v":"%%c50","x":1.5,"y":0,"ht":2.5,"layer":"Notes","sp":"model","blk":""})"),
            std::string::npos);
  EXPECT_NE(text.find(R"({"h":"11","k":"mtext","v":"{\\fArial|b0;AB}","x":0.1,"y":1000000000000000000000,"ht":0.00000015,)"),
            std::string::npos);
  // The attribute's owner is insert 12, reported as ins; its space is that of the insert, which
  // lies in model space.
  EXPECT_NE(text.find(R"({"h":"13","k":"attrib","v":"  owner  ","x":100,"y":95,"ht":2,"layer":"Attr","sp":"model","blk":"","tag":"OWNER","ins":"12"})"),
            std::string::npos);
  // The value shows 12.5 while the override o is empty. The position is 5 and 6, not the 0 and 0
  // of groups 10 and 20, and ht is 0 although the block's MTEXT has height 2.
  EXPECT_NE(text.find(R"({"h":"15","k":"dim","v":"12.5","x":5,"y":6,"ht":0,"layer":"Dims","sp":"model","blk":"","m":12.5,"o":""})"),
            std::string::npos);
  EXPECT_NE(text.find(R"("h":"B2","k":"text","v":"in block","x":0,"y":0,"ht":1,"layer":"0","sp":"block","blk":"TITLE")"),
            std::string::npos);
  EXPECT_NE(text.find(R"("h":"16","k":"text","v":"plain","x":5,"y":5,"ht":1,"layer":"0","sp":"paper","blk":"")"),
            std::string::npos);
}

TEST(CadListTexts, CrLfFilesListTheSame) {
  EXPECT_EQ(list_texts(dxf_text(sample_drawing(), "\r\n")).data, list_texts(dxf_text(sample_drawing())).data);
}

TEST(CadListTexts, OwnersFollowSectionsWhenTheFileHasNoBlockRecords) {
  // Without block records or 330 groups, the place must come from the section, the block's name
  // and group 67. The padded value of that group must still read as 1, which puts text 2C on
  // paper.
  Groups r12 = concat({
      {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "LEGEND"}, {0, "TEXT"}, {5, "2A"}, {1, "key"}, {0, "ENDBLK"}, {0, "ENDSEC"}},
      {{0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {5, "2B"}, {1, "model"}, {0, "TEXT"}, {5, "2C"}, {67, "     1"}, {1, "paper"},
       {0, "ENDSEC"}, {0, "EOF"}},
  });
  json records = records_of(dxf_text(r12));
  // Stops here on a wrong count, because the lines below index the records.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["sp"], "block");
  EXPECT_EQ(records[0]["blk"], "LEGEND");
  EXPECT_EQ(records[1]["sp"], "model");
  EXPECT_EQ(records[2]["sp"], "paper");
}

struct EncodingCase {
  const char *name;
  std::string codepage;
  std::string stored;
  std::string shown;
};

class CadListEncodings : public testing::TestWithParam<EncodingCase> {};

TEST_P(CadListEncodings, DecodesStoredBytes) {
  // The stored bytes become the value of text 16, which is the last record listed.
  json records = records_of(dxf_text(sample_drawing(GetParam().codepage, GetParam().stored)));
  EXPECT_EQ(records.back()["v"], GetParam().shown);
}

// Bytes that form valid UTF-8 are taken as such; otherwise the codepage decides, and an unknown
// one reads as 1252. Escapes are decoded after that, with D83D and DE00 joining into one
// character. An escape stays as written when it stands for an ASCII character, when its backslash
// is itself escaped, or when it is half a surrogate pair.
INSTANTIATE_TEST_SUITE_P(
    Table, CadListEncodings,
    testing::Values(EncodingCase{"gbk", "ANSI_936", "\xD6\xD0\xCE\xC4", "中文"},
                    EncodingCase{"big5", "ANSI_950", "\xA4\xA4", "中"},
                    EncodingCase{"shift_jis", "ANSI_932", "\x92\x86", "中"},
                    EncodingCase{"codepage_names_ignore_case", "ansi_936", "\xD6\xD0", "中"},
                    EncodingCase{"windows_1251", "ANSI_1251", "\xC4\xE0", "Да"},
                    EncodingCase{"unknown_codepage_reads_1252", "ANSI_9999", "\xE9t\xE9", "été"},
                    EncodingCase{"valid_utf8_wins_over_the_codepage", "ANSI_936", "中文", "中文"},
                    EncodingCase{"unicode_escapes", "ANSI_1252", "\\U+4E2D\\U+6587", "中文"},
                    EncodingCase{"escaped_surrogate_pair", "ANSI_1252", "\\U+D83D\\U+DE00", "😀"},
                    EncodingCase{"ascii_escape_stays", "ANSI_1252", "\\U+0041", "\\U+0041"},
                    EncodingCase{"escaped_backslash_is_no_escape", "ANSI_1252", "\\\\U+4E2D", "\\\\U+4E2D"},
                    EncodingCase{"lone_surrogate_stays", "ANSI_1252", "\\U+D83Dx", "\\U+D83Dx"}),
    [](const auto &info) { return std::string(info.param.name); });

struct FailureCase {
  const char *name;
  std::string file;
  std::string error;
};

class CadListFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(CadListFailures, AnswerAClearError) {
  EXPECT_EQ(list_texts(GetParam().file).error, GetParam().error);
  // An empty edit list changes nothing, so the error can only come from reading the file.
  EXPECT_EQ(apply_edits(GetParam().file, "[]").error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CadListFailures,
    testing::Values(FailureCase{"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "binary DXF is not supported"},
                    FailureCase{"empty", "", "Invalid DXF: the file holds no groups"},
                    FailureCase{"garbage", "hello\nworld\n", "Invalid DXF: group code expected at line 1"},
                    FailureCase{"truncated_after_a_code", "  0\nSECTION\n  2", "Invalid DXF: file ends after a group code at line 3"},
                    FailureCase{"truncated_after_a_code_line", "  0\nSECTION\n  2\n", "Invalid DXF: file ends after a group code at line 3"},
                    FailureCase{"code_out_of_range", "  0\nSECTION\n12345678\nx\n", "Invalid DXF: group code expected at line 3"}),
    [](const auto &info) { return std::string(info.param.name); });

// Made here, not in the table above: every test process would build the table's 64 MiB.
TEST(CadListTexts, DrawingsOverTheSizeLimitAreRefused) {
  // One byte over the limit. The content is no DXF either, so the expected message also shows that
  // the size is checked before the groups.
  std::string huge(CAD_READER_SIZE_LIMIT + 1, ' ');
  EXPECT_EQ(list_texts(huge).error, "Drawing exceeds the 64 MiB limit");
  EXPECT_EQ(apply_edits(huge, "[]").error, "Drawing exceeds the 64 MiB limit");
}

// Starts from a zeroed buffer that the writer fills, and copies the text out by size before
// freeing it.
std::string json_number(double v) {
  byte_buffer b{};
  json_put_number(&b, v);
  std::string s(b.data, b.size);
  buffer_free(&b);
  return s;
}

std::string json_string(const std::string &text) {
  byte_buffer b{};
  json_put_string(&b, text.data(), text.size());
  std::string s(b.data, b.size);
  buffer_free(&b);
  return s;
}

TEST(CadJsonWriter, NumbersAreShortestWithoutExponent) {
  // JSON has no form for NaN or infinity, so both become 0, and -0.0 loses its sign. A third gets
  // 16 digits, the fewest that read back as the same double.
  const std::pair<double, std::string> cases[] = {
      {0.1, "0.1"},
      {1e21, "1000000000000000000000"},
      {1.5e-7, "0.00000015"},
      {-0.0, "0"},
      {std::nan(""), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {-2.5, "-2.5"},
      {123456.789, "123456.789"},
      {1.0 / 3.0, "0.3333333333333333"},
      {100, "100"},
  };
  for (const auto &[value, text] : cases) EXPECT_EQ(json_number(value), text) << value;
}

TEST(CadJsonWriter, StringsEscapeOnlyWhatJsonNeeds) {
  // Quotes, backslashes and control characters are escaped, with short forms for line feed,
  // carriage return and tab. The slash and non-ASCII characters pass through as they are.
  const std::pair<std::string, std::string> cases[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {"l\nc\rt\t", R"("l\nc\rt\t")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {"中/é😀", "\"中/é😀\""},
  };
  for (const auto &[text, written] : cases) EXPECT_EQ(json_string(text), written);
}

}  // namespace
