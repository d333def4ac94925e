/*
 * Binds the document and media commands: HTML, Office packages, images, audio, text recognition
 * and STEP conversion. The rows hold no logic of their own; they fix the name, run mode, argument
 * keys and, for some, a fallback reply. Work that the page can stop is tied to a value the page
 * chose: "requestId" links an image preview to its cancel command, and "job" links step_convert to
 * step_cancel. step_release goes by path instead.
 */
#include "commands/command_rows.h"
#include "docs/audio_meta.h"
#include "docs/byte_fingerprints.h"
#include "docs/chat_images.h"
#include "docs/data_uri.h"
#include "docs/heic.h"
#include "docs/html_inlining.h"
#include "docs/html_source.h"
#include "docs/ocr.h"
#include "docs/office_package.h"
#include "docs/pptx_font_pack.h"
#include "docs/step_native.h"
#include "docs/windows_image_preview.h"
#include "files/plain_file_access.h"

namespace tiru {

std::vector<CommandRow> doc_command_rows() {
  using enum RunMode;
  // Fallbacks follow the shape the page expects from each command: the image decoders give the
  // error decode-failed, audio metadata gives an object of nulls with hasCover false, and a cover
  // gives an empty raw body. Arguments made with arg::base64 reach the function still encoded, as
  // a string, so a malformed text is not caught while arguments are decoded. For read_heic_preview
  // "full" may be left out, but read_windows_image_preview needs all three keys, and a
  // "frameIndex" of -1 or 4294967296 is refused because it does not fit a u32.
  return {
      command("read_html_source", main, read_html_source, arg::string("path")),
      command("read_html_inlined", task_pool, read_html_inlined, arg::string("path")),
      command("file_to_data_uri", task_pool, file_to_data_uri, arg::string("path")),
      command("read_office_index", task_pool, office_package::read_office_index, arg::string("path")),
      command("read_office_range", task_pool, office_package::read_office_range, arg::string("path"),
              arg::u64("offset"), arg::size("length")),
      command("read_pptx_font_pack", main, read_pptx_font_pack),
      command("read_heic_preview", task_pool, heic::read_heic_preview, arg::string("path"), arg::opt_boolean("full"))
          .falls_back_to(fallback::decode_failed()),
      command("convert_heic", task_pool, heic::convert_heic, arg::string("src"), arg::string("dst"), arg::string("fmt"))
          .falls_back_to(fallback::decode_failed()),
      command("read_windows_image_preview", task_pool, windows_image_preview::read_windows_image_preview,
              arg::string("path"), arg::u32("frameIndex"), arg::string("requestId"))
          .falls_back_to(fallback::decode_failed()),
      command("cancel_windows_image_preview", main, windows_image_preview::cancel_windows_image_preview,
              arg::string("requestId")),
      command("save_chat_image", task_pool, save_chat_image, arg::base64("data")),
      command("read_chat_image", task_pool, read_chat_image, arg::string("name")),
      // The same blocking job as read_file_bytes: the whole file as a raw body.
      command("read_pdf_bytes", task_pool, read_file_bytes, arg::string("path")),
      command("pdf_source_fingerprint", task_pool, pdf_source_fingerprint_impl, arg::string("path")),
      command("binary_source_fingerprint", task_pool, binary_source_fingerprint_impl, arg::string("path")),
      command("read_audio_meta", task_pool, audio_meta::read_audio_meta, arg::string("path"))
          .falls_back_to(fallback::empty_audio_meta()),
      command("read_audio_cover", task_pool, audio_meta::read_audio_cover, arg::string("path"))
          .falls_back_to(fallback::empty_raw()),
      command("ocr_image", task_pool, ocr::ocr_image, arg::base64("data")),
      command("step_native_available", main, step_native_available),
      command("step_convert", task_pool, step_convert, arg::string("path"), arg::u32("job"), arg::channel("onEvent")),
      command("step_cancel", main, step_cancel, arg::u32("job")),
      command("step_release", main, step_release, arg::string("path")),
      command("system_memory_bytes", main, system_memory_bytes),
  };
}

}  // namespace tiru
