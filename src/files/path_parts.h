#pragma once
// Lexical views of a path (nothing touches the system): its parent and last name, a name's stem and
// extension, and whether two paths name the same folder component by component.
#include <optional>
#include <string>
#include <string_view>

namespace tiru {

// A path cut before its last component. Separators at the end and "." components after the first one
// do not count, so "a/b/" and "a/b/." both give "a" and "b".
struct PathSplit {
  std::optional<std::string> parent;  // none for "/" and ""; "" for a bare name such as "a.md"
  std::optional<std::string> name;    // none when the last component is not a plain name ("/", "", ".", "..")
};
PathSplit split_path(std::string_view path);

// A file name cut at its last ".": "report.tar.gz" gives "report.tar" and ".gz". A name whose only "." is
// its first character (".profile") and a name without one have no extension.
struct NameParts {
  std::string_view stem;
  std::string_view extension;  // with its point; empty when there is none
};
NameParts split_name(std::string_view name);

// Whether `name` can be joined to a folder without leaving it: one component, neither "." nor "..".
bool is_plain_name(std::string_view name);

// Whether two paths have the same components: repeated separators, a separator at the end and "."
// components do not matter; ".." and symbolic links are not resolved.
bool same_components(std::string_view a, std::string_view b);

}  // namespace tiru
