#pragma once
// The patterns that find charset declarations and local references in HTML text (RE2 syntax, leftmost-first,
// case-insensitive). White space is any Unicode white space, as in the markup users write.
#define TIRU_HTML_SPACE R"([\t\n\x0B\f\r \x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}])"

namespace tiru::html_pattern {

// Group 1: the label.
inline constexpr const char* kCharset = "(?i)charset" TIRU_HTML_SPACE "*=" TIRU_HTML_SPACE "*[\"']?" TIRU_HTML_SPACE
                                        "*([a-z0-9._-]+)";
// Group 1: the attribute name with its equals sign and the white space around it; group 3 a double-quoted
// value, group 4 a single-quoted one.
inline constexpr const char* kSourceAttribute =
    "(?i)(src" TIRU_HTML_SPACE "*=" TIRU_HTML_SPACE "*)(\"([^\"]*)\"|'([^']*)')";
// Group 1: the reference.
inline constexpr const char* kStyleUrl = "(?i)url\\(" TIRU_HTML_SPACE "*['\"]?([^'\")]+)['\"]?" TIRU_HTML_SPACE "*\\)";
// Groups as in kSourceAttribute; group 1 runs from "<link" to the white space after the equals sign.
inline constexpr const char* kLinkTarget =
    "(?i)(<link\\b[^>]*\\bhref" TIRU_HTML_SPACE "*=" TIRU_HTML_SPACE "*)(\"([^\"]*)\"|'([^']*)')";

}  // namespace tiru::html_pattern

#undef TIRU_HTML_SPACE
