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
  using R = ReplyForm;
  return {
      {"read_html_source", {arg::string("path")}, main, R::json, bind_command(read_html_source)},
      {"read_html_inlined", {arg::string("path")}, task_pool, R::json, bind_command(read_html_inlined)},
      {"file_to_data_uri", {arg::string("path")}, task_pool, R::json, bind_command(file_to_data_uri)},
      {"read_office_index", {arg::string("path")}, task_pool, R::raw, bind_command(office_package::read_office_index)},
      {"read_office_range", {arg::string("path"), arg::u64("offset"), arg::size("length")}, task_pool, R::raw,
       bind_command(office_package::read_office_range)},
      {"read_pptx_font_pack", {}, main, R::json, bind_command(read_pptx_font_pack)},
      {"read_heic_preview", {arg::string("path"), arg::opt_boolean("full")}, task_pool, R::raw,
       bind_command(heic::read_heic_preview), fallback::decode_failed()},
      {"convert_heic", {arg::string("src"), arg::string("dst"), arg::string("fmt")}, task_pool, R::null,
       bind_command(heic::convert_heic), fallback::decode_failed()},
      {"read_windows_image_preview", {arg::string("path"), arg::u32("frameIndex"), arg::string("requestId")},
       task_pool, R::raw, bind_command(windows_image_preview::read_windows_image_preview), fallback::decode_failed()},
      {"cancel_windows_image_preview", {arg::string("requestId")}, main, R::null,
       bind_command(windows_image_preview::cancel_windows_image_preview)},
      {"save_chat_image", {arg::base64("data")}, task_pool, R::json, bind_command(save_chat_image)},
      // The same blocking job as read_file_bytes: the whole file as a raw body.
      {"read_pdf_bytes", {arg::string("path")}, task_pool, R::raw, bind_command(read_file_bytes)},
      {"pdf_source_fingerprint", {arg::string("path")}, task_pool, R::json,
       bind_command(pdf_source_fingerprint_impl)},
      {"binary_source_fingerprint", {arg::string("path")}, task_pool, R::json,
       bind_command(binary_source_fingerprint_impl)},
      {"read_audio_meta", {arg::string("path")}, task_pool, R::json, bind_command(audio_meta::read_audio_meta),
       fallback::empty_audio_meta()},
      {"read_audio_cover", {arg::string("path")}, task_pool, R::raw, bind_command(audio_meta::read_audio_cover),
       fallback::empty_raw()},
      {"ocr_image", {arg::base64("data")}, task_pool, R::json, bind_command(ocr::ocr_image)},
      {"step_native_available", {}, main, R::json, bind_command(step_native_available)},
      {"step_convert", {arg::string("path"), arg::u32("job"), arg::channel("onEvent")}, task_pool, R::json,
       bind_command(step_convert)},
      {"step_cancel", {arg::u32("job")}, main, R::null, bind_command(step_cancel)},
      {"step_release", {arg::string("path")}, main, R::null, bind_command(step_release)},
      {"system_memory_bytes", {}, main, R::json, bind_command(system_memory_bytes)},
  };
}

}  // namespace tiru
