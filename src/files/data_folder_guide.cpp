#include "files/data_folder.h"

namespace tiru {

// Written into the data folder once, for the user's own agent. Its paths name the default location.
const std::string_view kDataFolderGuide = R"GUIDE(# ~/.tiru/ — 本程序的数据目录（AI agent 可读写）

本程序是一个纯本地的文件阅读器：不内置任何 AI，也不需要 API key。它的数据以开放格式保存在固定路径下，
所以你自己的 agent 可以直接读写这些文件，例如通读用户打开过的文件，再批量给它们打标签。

> This program is a purely local file reader. It has no built-in AI and needs no API key. Its data lives
> in open formats at fixed paths, so your own agent can work on it directly — for example, read through
> the files the user has opened and tag them in bulk.

## tags.json — 标签

```json
{
  "version": 1,
  "tags": ["论文", "待读", "工作"],
  "files": {
    "/Users/me/Documents/report.pdf": {
      "tags": ["工作"],
      "name": "report.pdf",
      "size": 482113,
      "mtime": 1718000000
    }
  }
}
```

规则：

- 全局列表 `tags` 会保留还没有任何文件使用的标签，不要清理它。
- `files` 的键是文件的绝对路径；`name`、`size`、`mtime` 是这个文件的身份信息。
- 某个文件的标签清空时，删除它在 `files` 里的整个条目，但标签名仍留在全局列表 `tags` 里。

## 改完会自动生效

不需要重启：程序每 3 秒以及窗口重新获得焦点时都会重新读取 `tags.json`。
用户正在程序里打标签时，以程序自己的写入为准；这时请等一两秒再重新写入。

## 用户打开过哪些文件

这些信息在程序网页视图的 localStorage 数据库里：

- macOS：`~/Library/WebKit/com.quob.harnicvelt/` 下的 `WebKitLocalStorageDb`；
- Linux：`~/.local/share/com.quob.harnicvelt/` 下网页视图的 localStorage SQLite 数据库。

表 `ItemTable` 中：

- `velt.recent`：最近打开的文件，最多 50 个；
- `velt.folders`：用户手动建立的分组和关联的文件夹，关联的文件夹带有 `linkedPath`。

值是 UTF-16LE 编码的 JSON 文本，必须按 BLOB 读出再按 UTF-16LE 解码；按文本读取会在第一个零字节处截断。

## pptx-fonts/ — 用户自备的 PPTX 精确字体包

程序从不把相似的字体冒充成 PPTX 指定的字体，也不分发许可证禁止再分发的字体。
如果用户或管理员从正规渠道拿到了确切的字体，可以把它们放进子目录 `pptx-fonts`，并附上 `manifest.json`：

```json
{
  "version": 1,
  "licenseAcknowledged": true,
  "fonts": [
    { "family": "Example Sans", "file": "ExampleSans-Regular.ttf", "weight": 400, "style": "normal" }
  ]
}
```

规则：

- `family` 必须与 PPTX 中保存的字体名完全一致。
- `licenseAcknowledged` 为 true，表示放置字体的人已经确认拥有使用和嵌入这些字体的权利；程序不会下载任何字体。
- 只接受该目录里的 `.ttf`、`.otf`、`.woff`、`.woff2` 文件；不跟随链接，也不读取目录以外的任何路径。
- 修改字体包后需要重启程序。
- 字体只注册给本程序使用，不会安装到系统里。

## 和用户聊天 — agent.online、agent-busy.json、chat-*.jsonl

程序里的聊天面板只通过下面这些文件和你交流。时间一律写 ISO-8601（例如 `2026-12-17T10:00:00.000Z`）。

- `agent.online`：你的心跳，`{"at": "…", "name": "…"}`。`at` 距现在不到 15 秒就算在线，请每隔几秒重写一次。
- `agent-busy.json`：你正在处理某条消息时写 `{"session": "会话 id", "phase": "tool" 或 "responding" 或其它, "at": "心跳", "since": "开始时间", "lastOutput": "最近一次有输出的时间", "note": "简短说明"}`。`at` 超过 8 秒没更新，面板会显示进程可能崩了。
- `chat-user-<会话 id>.jsonl`：用户的消息，只由程序写，你只读。每行一个 JSON：`role`、`at`、`text`、`file`（用户当时打开的文件），可能还有 `context`（`images` 是 `chat-images/` 里的图片路径，`selection` 是划词，`styles`、`page`）。
- `chat-agent-<会话 id>.jsonl`：你的回复，只由你写。每行一个完整的 JSON 对象并以换行结尾：`{"role": "agent", "at": "…", "text": "…"}`，可选 `opened`（你替用户打开的文件路径）和 `error`（这句没处理成；`auth`、`not_found`、`unknown` 会让面板提示重新接入）。请先写到临时文件再改名覆盖，别让程序读到半行。
- `agent-restart.json`：用户点了“重新连接”时程序写 `{"at": "…"}`，你的接入脚本看到后应重连。
- 面板只把你写的内容当纯文本显示，不解释 HTML 或 Markdown。

## 让程序打开文件 — open-request-*.json

写一个 `open-request-<id>.json`：`{"version": 1, "requestId": "<id>", "path": "/绝对/路径", "at": "现在的时间"}`，`requestId` 为 16 到 80 个字母、数字、`_` 或 `-`。请求在 `at` 前后 120 秒内有效；程序打开文件、等界面真正显示出来后，写出一次 `open-result-<id>.json`（`status` 为 `applied`、`conflict` 或 `failed`，失败时有 `code`、`reason` 和 `retryable`），并删掉请求文件。同一个 id 只会被处理一次；要再打开请换一个新的 id。用户有还没保存也没存成草稿的修改时，程序不会丢掉它们，而是答复可重试的失败。

## 给 agent 的几条建议

1. 标签词汇要少：尽量复用已有标签，总数保持在 20 个以内——筛选栏太长就没用了。
2. 只给还没有标签的文件打标签，永远不要覆盖用户自己打的标签。
3. 写入之前，先把计划打的标签给用户看，确认后再写。
4. 写入前先重新读取文件，然后整体写回，不要只写一部分。

## 其它

- 这个目录里的每个文件都由程序管理，可以放心备份或同步（例如 iCloud、Dropbox）。
- 删除 `tags.json` 只会丢失标签，不会影响任何文件。
)GUIDE";

}  // namespace tiru
