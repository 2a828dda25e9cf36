// The file chooser half of GtkDesktop.
#include <future>
#include <memory>

#include "shell/gtk_desktop.h"

namespace olvane::shell {
namespace {

using Answer = Result<std::optional<std::string>>;

struct Request {
  // Set exactly once, on the UI thread; pick waits on its future.
  std::promise<Answer> answer;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back the Request released into the signal's user data, so it is freed once answered.
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  std::optional<std::string> chosen;
  // Any other response, such as cancelling or closing the dialog, answers with an empty optional
  // rather than an error.
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = path;
      g_free(path);
    }
  }
  request->answer.set_value(std::move(chosen));
  // Drops the reference returned by gtk_file_chooser_native_new.
  g_object_unref(dialog);
}

void open_chooser(GtkWindow* parent, shellint::PickerKind kind, std::unique_ptr<Request> request) {
  const bool folder = kind == shellint::PickerKind::kFolder;
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      folder ? "Seleccionar carpeta" : "Seleccionar archivo", parent,
      folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr);
  if (chooser == nullptr) {
    request->answer.set_value(fail("GtkFileChooserNative"));
    return;
  }
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  // From here the response handler owns the request.
  g_signal_connect(chooser, "response", G_CALLBACK(on_response), request.release());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace

GtkDesktop::GtkDesktop(GtkWindow* parent, runtime::UiThread& ui) : parent_(parent), ui_(ui) {}

Answer GtkDesktop::pick(shellint::PickerKind kind) {
  auto request = std::make_unique<Request>();
  std::future<Answer> answer = request->answer.get_future();
  // ui_.post takes a std::function, which needs a copyable callable, so the move-only Request
  // travels in a shared_ptr and is moved back into a unique_ptr on the UI thread.
  ui_.post([parent = parent_, kind, request = std::shared_ptr<Request>(std::move(request))] {
    open_chooser(parent, kind, std::make_unique<Request>(std::move(*request)));
  });
  try {
    // Blocks this non-UI thread until on_response or open_chooser sets the value; a posted task
    // dropped unrun breaks the promise, which get reports as future_error.
    return answer.get();
  } catch (const std::future_error&) {
    // The window went away before the chooser could open: nothing was chosen.
    return std::optional<std::string>();
  }
}

}  // namespace olvane::shell
