#pragma once
// The asset folder beside a Markdown document ("notes.assets" for "notes.md"): assets stored into it
// under safe, free names, and the folder carried along when its document moves.
#include <expected>
#include <string>

namespace tiru {

// A path whose extension is "md" or "markdown" in any ASCII case.
bool is_markdown_path(const std::string& path);

struct MarkdownAssetsDir {
  std::string path;  // the document's folder joined with `name`
  std::string name;  // "{stem}.assets"
};
// "NO_PARENT" for a path without a parent ("/", ""), "BAD_NAME" when it has no stem or one that is not UTF-8.
std::expected<MarkdownAssetsDir, std::string> markdown_assets_dir(const std::string& doc_path);

// Moves the old document's asset folder beside the new document, keeping its name. A folder of that
// name already there is neither merged nor replaced: both stay where they are.
std::expected<void, std::string> move_markdown_assets_along(const std::string& old_doc, const std::string& new_doc);

// Commands. Both answer the link "{folder name}/{file name}" and never replace a file: a name is taken
// by creating the file exclusively, so stores running at the same moment get different names.
std::expected<std::string, std::string> save_markdown_asset(const std::string& doc_path, const std::string& name,
                                                            const std::string& data);
std::expected<std::string, std::string> copy_markdown_asset(const std::string& doc_path, const std::string& source);

}  // namespace tiru
