// The windows as the commands and the window rules see them, and the window events: closes that
// the page holds, and what a destroyed window takes with it.
#include <fmt/format.h>

#include <chrono>
#include <future>

#include "app/windows/agent_window.h"
#include "shell/file_chooser.h"
#include "shell/shell.h"

namespace tiru {
namespace {

std::string no_window(std::string_view label) { return fmt::format("no window labelled {}", label); }

// True on the thread that currently owns the default main context, which is the one running its
// loop.
bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

}  // namespace

bool Shell::exists(std::string_view label) const { return window_labelled(label) != nullptr; }

NativeWindows::Outcome Shell::request_close(std::string_view label) {
  PageWindow* page = window_labelled(label);
  if (!page) return std::unexpected(no_window(label));
  // Success means the close was asked for, not that the window is gone: hold_close may still leave
  // the decision to the page.
  gtk_window_close(page->window);
  return {};
}

NativeWindows::Outcome Shell::bring_forward(std::string_view label) {
  PageWindow* page = window_labelled(label);
  if (!page) return std::unexpected(no_window(label));
  // Covers in turn a minimised window, a hidden one and one behind others.
  gtk_window_deiconify(page->window);
  gtk_widget_show(GTK_WIDGET(page->window));
  gtk_window_present(page->window);
  return {};
}

NativeWindows::Outcome Shell::create(const WindowConfig& config) {
  // Labels must stay unique, since windows are looked up and erased by them.
  if (exists(config.label)) return std::unexpected(fmt::format("a window labelled {} already exists", config.label));
  try {
    create_window(config);
  } catch (const std::exception& e) {
    return std::unexpected(e.what());
  }
  return {};
}

void Shell::prefer_dark_theme(std::string_view label, bool dark) {
  PageWindow* page = window_labelled(label);
  if (!page) return;
  // GTK keeps these settings per screen, not per window: the label only serves to find them, and
  // every window of the program on that screen follows.
  g_object_set(gtk_widget_get_settings(GTK_WIDGET(page->window)), "gtk-application-prefer-dark-theme", dark, nullptr);
}

void Shell::show_save_panel(const std::string& default_name, const std::optional<std::string>& dir,
                            std::function<void(SavePanelOutcome)> answer) {
  // The refusal goes through `answer` like any other outcome, and here it runs on the calling
  // thread before this returns.
  if (!on_main_thread()) return answer(std::unexpected("native_save_panel 必须在主线程调用"));
  FileChooserRequest request;
  request.action = GTK_FILE_CHOOSER_ACTION_SAVE;
  request.title = "Save";
  request.folder = dir;
  request.name = default_name;
  show_file_chooser(request, [answer = std::move(answer)](FileChooserAnswer chosen) { answer(save_outcome(chosen)); });
}

NativeWindows::Outcome Shell::run_on_main(std::function<Outcome(NativeWindows&)> job) {
  // Run directly, because posting and then waiting on the main thread would block the very loop
  // that has to run the job.
  if (on_main_thread()) return job(*this);
  // Shared because the caller may give up on quitting while the job is still queued; a late job
  // then sets a value nobody reads. For the same reason the job must not refer to the caller's
  // locals.
  auto outcome = std::make_shared<std::promise<Outcome>>();
  auto answer = outcome->get_future();
  main_.post([this, job = std::move(job), outcome] { outcome->set_value(job(*this)); });
  // A job posted while the event loop ends may never run.
  while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    if (!accepting_) return std::unexpected("the program is quitting");
  return answer.get();
}

void Shell::watch_window(PageWindow& page) {
  // Returning TRUE stops GTK from destroying the window; FALSE lets the close go on.
  g_signal_connect(page.window, "delete-event", G_CALLBACK(+[](GtkWidget* window, GdkEvent*, Shell* self) -> gboolean {
                     return self->hold_close(window);
                   }),
                   this);
  g_signal_connect(page.window, "destroy",
                   G_CALLBACK(+[](GtkWidget* window, Shell* self) { self->window_destroyed(window); }), this);
  // A page that is gone cannot answer for its window.
  g_signal_connect(page.view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason, Shell* self) {
                     // With its listeners forgotten, hold_close no longer holds this window, so it
                     // can be closed without an answer from the page.
                     if (auto* page = self->window_of_view(view)) self->listeners_.forget(page->label);
                   }),
                   this);
}

// When this returns true the window stays open and the page has been told; closing it is then up
// to the page. Windows that are not ours, or whose page does not hold closes, close at once.
bool Shell::hold_close(GtkWidget* window) {
  PageWindow* page = window_of_widget(window);
  if (!page || !listeners_.holds_close(page->label)) return false;
  emit_to(page->label, std::string(kCloseRequestedEvent), nullptr);
  return true;
}

void Shell::window_destroyed(GtkWidget* window) {
  PageWindow* page = window_of_widget(window);
  if (!page) return;
  // Copied first, because erasing the entry takes the page and its label with it. The entry goes
  // before on_window_destroyed runs, so the window rules already find that `exists` is false for
  // this label.
  std::string label = page->label;
  windows_.erase(label);
  listeners_.forget(label);
  on_window_destroyed(*this, *this, label);
}

}  // namespace tiru
