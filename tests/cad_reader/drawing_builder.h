// Small ASCII DXF drawings written group by group for the text module's tests.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cad_reader.h"

namespace cad_test {

using Groups = std::vector<std::pair<int, std::string>>;

// Code lines right-aligned to three columns, as most writers do.
inline std::string dxf_text(const Groups &groups, const std::string &eol = "\n") {
  std::string out;
  for (const auto &[code, value] : groups) {
    std::string c = std::to_string(code);
    // Code 0 becomes two spaces and a 0, while 102 gets no padding. The size check comes before
    // the subtraction because an unsigned 3 - 4 would wrap to a huge count. Each value ends with
    // eol, the last one included.
    out += std::string(c.size() < 3 ? 3 - c.size() : 0, ' ') + c + eol + value + eol;
  }
  return out;
}

inline Groups concat(std::initializer_list<Groups> parts) {
  Groups all;
  // Keeps the parts in the order given, which becomes the order of the sections in the file.
  for (const auto &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A drawing of every text kind: model and paper texts, a block text, an attribute, a
// dimension whose block holds a multi-line text, and a text without a handle.
inline Groups sample_drawing(const std::string &codepage = "ANSI_1252", const std::string &chinese = "plain") {
  // Tests rely on these handles and on their order. Group 330 names the owner: 1F is model space,
  // 1E paper space, A0 and B0 are blocks. Text 10 carries another 330 inside its reactors group,
  // ahead of its real owner. The parameter chinese becomes the value of text 16, the last text
  // with a handle.
  return concat({
      {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$DWGCODEPAGE"}, {3, codepage}, {0, "ENDSEC"}},
      {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"},
       {0, "BLOCK_RECORD"}, {5, "1F"}, {2, "*Model_Space"},
       {0, "BLOCK_RECORD"}, {5, "1E"}, {2, "*Paper_Space"},
       {0, "BLOCK_RECORD"}, {5, "A0"}, {2, "*D1"},
       {0, "BLOCK_RECORD"}, {5, "B0"}, {2, "TITLE"},
       {0, "ENDTAB"}, {0, "ENDSEC"}},
      {{0, "SECTION"}, {2, "BLOCKS"},
       {0, "BLOCK"}, {5, "A1"}, {330, "A0"}, {2, "*D1"}, {0, "MTEXT"}, {5, "A2"}, {330, "A0"}, {8, "0"}, {10, "5"}, {20, "6"}, {40, "2"}, {1, "12.5"}, {0, "ENDBLK"}, {5, "A3"},
       {0, "BLOCK"}, {5, "B1"}, {330, "B0"}, {2, "TITLE"}, {0, "TEXT"}, {5, "B2"}, {330, "B0"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "in block"}, {0, "ENDBLK"}, {5, "B3"},
       {0, "ENDSEC"}},
      {{0, "SECTION"}, {2, "ENTITIES"},
       {0, "TEXT"}, {5, "10"}, {102, "{ACAD_REACTORS"}, {330, "B0"}, {102, "}"}, {330, "1F"}, {8, "Notes"}, {10, "1.5"}, {20, "-0.0"}, {40, "2.5"}, {1, "%%c50"},
       {0, "MTEXT"}, {5, "11"}, {330, "1F"}, {8, "0"}, {10, "0.1"}, {20, "1e21"}, {40, "1.5e-7"}, {1, "{\\fArial|b0;AB}"},
       {0, "INSERT"}, {5, "12"}, {330, "1F"}, {8, "0"}, {66, "1"}, {2, "TITLE"}, {10, "100"}, {20, "100"},
       {0, "ATTRIB"}, {5, "13"}, {330, "12"}, {8, "Attr"}, {10, "100"}, {20, "95"}, {40, "2"}, {1, "  owner  "}, {2, "OWNER"},
       {0, "SEQEND"}, {5, "14"}, {330, "12"},
       {0, "DIMENSION"}, {5, "15"}, {330, "1F"}, {8, "Dims"}, {2, "*D1"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "6"}, {70, "32"}, {42, "12.5"}, {1, ""},
       {0, "TEXT"}, {5, "16"}, {330, "1E"}, {8, "0"}, {10, "5"}, {20, "5"}, {40, "1"}, {1, chinese},
       {0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "no handle"},
       {0, "ENDSEC"}, {0, "EOF"}},
  });
}

// An owned copy of a cad_result, in which a null pointer has become an empty string.
struct Answer {
  std::string data;
  std::string error;
};

// Takes over the result: the caller must not use its pointers afterwards. The data is copied by
// size and the error up to its terminating zero.
inline Answer answer_of(cad_result r) {
  Answer a{r.data ? std::string(r.data, r.size) : "", r.error ? r.error : ""};
  // Must follow the copies above, which read the memory released here.
  cad_result_free(&r);
  return a;
}

// The explicit size lets input with zero bytes reach the reader whole.
inline Answer list_texts(const std::string &dxf) {
  return answer_of(cad_list_texts(reinterpret_cast<const uint8_t *>(dxf.data()), dxf.size()));
}

inline Answer apply_edits(const std::string &dxf, const std::string &edits_json) {
  // The edits go through unparsed, so malformed JSON reaches the reader as well.
  return answer_of(cad_apply_text_edits(reinterpret_cast<const uint8_t *>(dxf.data()), dxf.size(), edits_json.data(),
                                        edits_json.size()));
}

}  // namespace cad_test
