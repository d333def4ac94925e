/*
 * Edits texts in small DXF drawings through apply_edits and checks the bytes that come back. An
 * expected result is mostly built from the input by replacing just the lines that should change,
 * so a change anywhere else fails the comparison too. Where only the value matters, record_of
 * lists the edited drawing again and picks one text by its handle. The tables cover line endings,
 * refused edits and the stored form of non-ASCII text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "drawing_builder.h"

using namespace cad_test;
using nlohmann::json;

namespace {

// One zero byte, given as the third string of an edit to a text that is no dimension. The length 1
// is needed because a string built from the literal alone would end at the zero and be empty.
const std::string kNone("\0", 1);

// Writes the flat JSON array the reader takes, three strings to an edit: the handle, then two
// values. Nothing checks the count here, so a refusal case can pass two strings.
std::string edits(std::initializer_list<std::string> texts) { return json(std::vector<std::string>(texts)).dump(); }

// Compares handles exactly, so callers must use the listed spelling, B2 and not b2. Without a
// match it returns null, which then fails the caller's comparison with a text.
json record_of(const std::string &dxf, const std::string &handle) {
  Answer a = list_texts(dxf);
  EXPECT_EQ(a.error, "");
  for (const auto &r : json::parse(a.data))
    if (r["h"] == handle) return r;
  return nullptr;
}

// Replaces the first match only, so callers add neighbouring lines to from until that match is the
// right one. If from is absent, the expectation fails and replace then throws out_of_range, which
// ends the test.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

class CadApplyLineEndings : public testing::TestWithParam<std::string> {};

TEST_P(CadApplyLineEndings, OnlyTheTargetValueChanges) {
  const std::string &eol = GetParam();
  std::string before = dxf_text(sample_drawing(), eol);
  Answer a = apply_edits(before, edits({"10", "%%c60", kNone, "13", "new owner", kNone}));
  ASSERT_EQ(a.error, "");
  // The line endings on both sides make each match a whole line, and the spaces around owner must
  // go with the old value.
  std::string expected = replaced(replaced(before, eol + "%%c50" + eol, eol + "%%c60" + eol), eol + "  owner  " + eol, eol + "new owner" + eol);
  EXPECT_EQ(a.data, expected);
}

TEST_P(CadApplyLineEndings, DimensionSetsItsOverrideAndItsBlockText) {
  const std::string &eol = GetParam();
  std::string before = dxf_text(sample_drawing(), eol);
  Answer a = apply_edits(before, edits({"15", "13.0", "13.0"}));
  ASSERT_EQ(a.error, "");
  // One edit changes two places: the MTEXT in block *D1, found by the ENDBLK after it, and the
  // empty group 1 of the dimension, found by the TEXT after it. The measured 12.5 in group 42 must
  // stay.
  std::string expected = replaced(replaced(before, eol + "12.5" + eol + "  0" + eol + "ENDBLK", eol + "13.0" + eol + "  0" + eol + "ENDBLK"),
                                  "  1" + eol + eol + "  0" + eol + "TEXT", "  1" + eol + "13.0" + eol + "  0" + eol + "TEXT");
  EXPECT_EQ(a.data, expected);
  json dim = record_of(a.data, "15");
  EXPECT_EQ(dim["v"], "13.0");
  EXPECT_EQ(dim["o"], "13.0");
}

TEST_P(CadApplyLineEndings, DimensionWithoutOverrideGroupGetsOne) {
  const std::string &eol = GetParam();
  Groups groups = sample_drawing();
  auto dim = std::find(groups.begin(), groups.end(), std::pair<int, std::string>{0, "DIMENSION"});
  // Searching from the DIMENSION onwards removes its own empty group 1, so the edit has no
  // override line to overwrite.
  groups.erase(std::find(dim, groups.end(), std::pair<int, std::string>{1, ""}));
  std::string before = dxf_text(groups, eol);
  Answer a = apply_edits(before, edits({"15", "9", "9"}));
  ASSERT_EQ(a.error, "");
  // The new group 1 is expected right after the block name. The following code 10 singles out the
  // dimension, since *D1 also names a block record and a block.
  EXPECT_EQ(a.data, replaced(replaced(before, eol + "12.5" + eol, eol + "9" + eol), "  2" + eol + "*D1" + eol + " 10",
                             "  2" + eol + "*D1" + eol + "  1" + eol + "9" + eol + " 10"));
}

INSTANTIATE_TEST_SUITE_P(Table, CadApplyLineEndings, testing::Values("\n", "\r\n"),
                         [](const auto &info) { return info.param == "\n" ? "lf" : "crlf"; });

struct RefusedCase {
  const char *name;
  // Raw JSON text, so that a row can also hold input that edits() could not produce.
  std::string edits;
  std::string error;
};

class CadApplyRefusals : public testing::TestWithParam<RefusedCase> {};

// A refusal covers the whole request: even when handle 10 is valid and only FFFF is unknown, no
// data comes back.
TEST_P(CadApplyRefusals, ProduceNothing) {
  Answer a = apply_edits(dxf_text(sample_drawing()), GetParam().edits);
  EXPECT_EQ(a.error, GetParam().error);
  EXPECT_EQ(a.data, "");
}

// The number after missing: counts handles that lead to no editable text. FFFF does not exist,
// which gives 1; 14 is a SEQEND and 12 an INSERT, which gives 2. A2 exists and is an MTEXT, but it
// sits in the dimension's block and can be changed only through handle 15.
INSTANTIATE_TEST_SUITE_P(
    Table, CadApplyRefusals,
    testing::Values(RefusedCase{"not_a_multiple_of_three", edits({"10", "x"}), "bad edits"},
                    RefusedCase{"not_json", "10,x,y", "bad edits"},
                    RefusedCase{"not_strings", "[10, 1, 2]", "bad edits"},
                    RefusedCase{"trailing_comma", R"(["10","x","y",])", "bad edits"},
                    RefusedCase{"handle_not_hexadecimal", edits({"1G", "x", kNone}), "bad handle"},
                    RefusedCase{"empty_handle", edits({"", "x", kNone}), "bad handle"},
                    RefusedCase{"one_unknown_handle", edits({"10", "x", kNone, "FFFF", "y", kNone}), "missing:1"},
                    RefusedCase{"dimension_block_text_only_through_its_dimension", edits({"A2", "x", kNone}), "missing:1"},
                    RefusedCase{"not_a_text", edits({"14", "x", kNone, "12", "y", kNone}), "missing:2"},
                    RefusedCase{"line_break_in_a_value", edits({"10", "a\nb", kNone}), "bad edits: a text value holds a line break"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CadApply, HandlesMatchWithoutLeadingZerosOrCase) {
  Answer a = apply_edits(dxf_text(sample_drawing()), edits({"0010", "x", kNone, "b2", "y", kNone}));
  ASSERT_EQ(a.error, "");
  EXPECT_EQ(record_of(a.data, "10")["v"], "x");
  EXPECT_EQ(record_of(a.data, "B2")["v"], "y");
}

// A repeated handle is no error; the edits apply in order, so second replaces first.
TEST(CadApply, TheLastEditOfATextWins) {
  Answer a = apply_edits(dxf_text(sample_drawing()), edits({"10", "first", kNone, "10", "second", kNone}));
  ASSERT_EQ(a.error, "");
  EXPECT_EQ(record_of(a.data, "10")["v"], "second");
}

// An empty list is valid, and CRLF input shows that line endings are not rewritten on the way.
TEST(CadApply, NoEditsGiveTheSameBytes) {
  std::string before = dxf_text(sample_drawing(), "\r\n");
  EXPECT_EQ(apply_edits(before, "[]").data, before);
}

TEST(CadApply, MultiLineTextsAreCutIntoChunksOf250Characters) {
  std::string before = dxf_text(sample_drawing());
  std::string long_text = std::string(260, 'x') + "中" + std::string(300, 'y');
  Answer a = apply_edits(before, edits({"11", long_text, kNone}));
  ASSERT_EQ(a.error, "");
  EXPECT_EQ(record_of(a.data, "11")["v"], long_text);
  // ANSI drawing: the Chinese character is stored as one \U+ escape, never split across chunks
  std::string stored = std::string(250, 'x') + "\n  3\n" + std::string(10, 'x') + "\\U+4E2D" + std::string(233, 'y') + "\n  1\n" + std::string(67, 'y') + "\n";
  // The first chunk is 250 x. The second holds 10 x, the 7 characters of the escape and 233 y,
  // again 250. The 67 y left over go into the closing group 1, while the full chunks before it use
  // group 3.
  EXPECT_NE(a.data.find("  3\n" + stored), std::string::npos);

  // Going back to a short value must also remove the group 3 lines, or the result would differ
  // from a direct edit of the original.
  Answer back = apply_edits(a.data, edits({"11", "short", kNone}));
  ASSERT_EQ(back.error, "");
  EXPECT_EQ(back.data, replaced(before, "{\\fArial|b0;AB}", "short"));
}

TEST(CadApply, AnEscapeAtAChunkBoundaryMovesToTheNextChunk) {
  // After 247 x only 3 places are left for the 7 characters of the escape, so the first chunk ends
  // short at 247 and the escape opens the last one.
  Answer a = apply_edits(dxf_text(sample_drawing()), edits({"11", std::string(247, 'x') + "中", kNone}));
  ASSERT_EQ(a.error, "");
  EXPECT_NE(a.data.find("  3\n" + std::string(247, 'x') + "\n  1\n\\U+4E2D\n"), std::string::npos);
}

struct StoredFormCase {
  const char *name;
  std::string version, codepage, stored_before, new_value, stored_after;
};

class CadApplyStoredForm : public testing::TestWithParam<StoredFormCase> {};

TEST_P(CadApplyStoredForm, NonAsciiIsWrittenAsTheVersionReadsIt) {
  const auto &c = GetParam();
  // Swaps the version in the header; the sample is written as AC1015, so rows with that version
  // stay as they are.
  std::string before = replaced(dxf_text(sample_drawing(c.codepage, c.stored_before)), "AC1015", c.version);
  Answer a = apply_edits(before, edits({"16", c.new_value, kNone}));
  ASSERT_EQ(a.error, "");
  // Text 16 is the one directly followed by another TEXT with this value, which pins the
  // replacement to it.
  EXPECT_EQ(a.data, replaced(before, "\n" + c.stored_before + "\n  0\nTEXT", "\n" + c.stored_after + "\n  0\nTEXT"));
  EXPECT_EQ(record_of(a.data, "16")["v"], c.new_value);
}

// An AC1015 drawing gets \U+ escapes with four hex digits, and a character beyond that range
// becomes two surrogate escapes. AC1021 gets plain UTF-8, except when the drawing already holds
// bytes such as D6 D0 that are not valid UTF-8: mixing in UTF-8 would leave two encodings in one
// file, so escapes are used there as well.
INSTANTIATE_TEST_SUITE_P(
    Table, CadApplyStoredForm,
    testing::Values(StoredFormCase{"gbk_r2000", "AC1015", "ANSI_936", "\xD6\xD0", "中文", "\\U+4E2D\\U+6587"},
                    StoredFormCase{"ascii_r2000", "AC1015", "ANSI_1252", "a", "é", "\\U+00E9"},
                    StoredFormCase{"astral_as_surrogate_escapes", "AC1015", "ANSI_1252", "a", "😀", "\\U+D83D\\U+DE00"},
                    StoredFormCase{"utf8_from_r2007", "AC1021", "ANSI_1252", "a", "中文😀", "中文😀"},
                    StoredFormCase{"non_utf8_bytes_in_r2007_stay_escaped", "AC1021", "ANSI_936", "\xD6\xD0", "中文", "\\U+4E2D\\U+6587"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
