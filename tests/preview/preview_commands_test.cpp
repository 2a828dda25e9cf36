/*
 * Tests the preview commands and scheme responders through a TestApp built on a PreviewTree drive
 * map. The covered paths are routing of get_file_preview by path prefix, the origin chosen for
 * stream addresses, compute_file_hashes, and that olvane-file and olvane-thumb answer requests.
 * path_args builds the JSON argument object each command takes. ask sends a scheme request and
 * blocks until its callback answers.
 */
#include <gtest/gtest.h>

#include <future>

#include "app/test_app.h"
#include "preview/preview_fixtures.h"
#include "preview/preview_tables.h"

namespace olvane::preview {
namespace {

using testing::PreviewTree;
using testing::TestApp;

std::string path_args(const std::string& path) {
  std::string out = R"({"path":)";
  // append_quoted escapes the path, so the backslashes of Windows paths survive as JSON.
  json::append_quoted(out, path);
  return out + "}";
}

TEST(PreviewCommands, GetFilePreviewRoutesEachPath) {
  PreviewTree tree;
  tree.file("a.txt", "hola");
  TestApp app(std::nullopt, tree.drives());
  struct Case {
    std::string path;
    bool ok;
    std::string body;
  };
  const Case cases[] = {
      {" gdrive://root ", false, "Google Drive no está conectado"},
      {"onedrive://abc", false, "OneDrive no está conectado"},
      {"  mirtal://file/12", false, "Archivo no encontrado en el móvil"},
      {"mirtal://root", false, "Ruta de archivo Mirtal inválida"},
      {"MIRTAL://file/12", false,
       "No se pudo leer archivo: No existe el archivo o la carpeta (os error 2)"},
      {"  D:\\a.txt", false, "No se pudo leer archivo: No existe el archivo o la carpeta (os error 2)"},
      {"D:\\a.txt", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto reply = app.call("get_file_preview", path_args(c.path));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->ok, c.ok) << reply->body;
    if (!c.ok) {
      EXPECT_EQ(reply->body, c.body);
    }
  }
  const auto text = app.call("get_file_preview", path_args("D:\\a.txt"));
  // Kind and size appear in this order, right after name; "hola" is 4 bytes.
  EXPECT_NE(text->body.find(R"("kind":"text","size":4,)"), std::string::npos) << text->body;
  EXPECT_NE(text->body.find(R"("text_content":"hola")"), std::string::npos);
}

TEST(PreviewCommands, StreamAddressUsesTheFileSchemeOrigin) {
  PreviewTree tree;
  tree.file("clip.webm", "x");
  TestApp app(std::nullopt, tree.drives());
  const auto reply = app.call("get_file_preview", path_args("D:\\clip.webm"));
  ASSERT_TRUE(reply && reply->ok) << reply->body;
  const std::string expected = R"("stream_url":")" +
                               bridge::custom_scheme_origins().origin_of("olvane-file") +
                               "/file?path=" + percent_encode_all("D:\\clip.webm") + "\"}";
  EXPECT_TRUE(reply->body.ends_with(expected)) << reply->body;
}

TEST(PreviewCommands, MediaStreamsFromTheMediaOriginWhenTheHostHasOne) {
  PreviewTree tree;
  tree.file("clip.webm", "x");
  tree.file("song.mp3", "x");
  tree.file("photo.png", "x");
  TestApp app(std::nullopt, tree.drives());
  // A copy of the default origins with a media origin is put in the app state. Videos and audio
  // then stream from the media origin, while images keep the file scheme origin.
  auto origins = std::make_shared<bridge::SchemeOrigins>(bridge::custom_scheme_origins());
  origins->media_origin = "http://127.0.0.1:4200/media/t";
  app.app().states().manage(origins);
  const std::string file_origin = origins->origin_of("olvane-file");
  struct Case {
    std::string path;
    std::string origin;
  };
  const Case cases[] = {{"D:\\clip.webm", origins->media_origin},
                        {"D:\\song.mp3", origins->media_origin},
                        {"D:\\photo.png", file_origin}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto reply = app.call("get_file_preview", path_args(c.path));
    ASSERT_TRUE(reply && reply->ok) << reply->body;
    const std::string expected =
        R"("stream_url":")" + c.origin + "/file?path=" + percent_encode_all(c.path) + "\"}";
    EXPECT_TRUE(reply->body.ends_with(expected)) << reply->body;
  }
}

TEST(PreviewCommands, ComputeFileHashes) {
  PreviewTree tree;
  tree.file("abc.txt", "abc");
  TestApp app(std::nullopt, tree.drives());
  const auto reply = app.call("compute_file_hashes", path_args("D:\\abc.txt"));
  ASSERT_TRUE(reply && reply->ok) << reply->body;
  // Only the prefix is compared, since elapsed_ms varies from run to run.
  EXPECT_TRUE(reply->body.starts_with(
      R"({"blake3":"6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85",)"
      R"("sha256":"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",)"
      R"("elapsed_ms":)"))
      << reply->body;
  const auto folder = app.call("compute_file_hashes", path_args("D:\\"));
  // A folder cannot be opened for hashing and fails with os error 21.
  EXPECT_EQ(folder->body, "No se pudo abrir archivo: Es una carpeta (os error 21)");
}

bridge::SchemeResponse ask(TestApp& app, const std::string& scheme, bridge::SchemeRequest request) {
  std::promise<bridge::SchemeResponse> answer;
  auto future = answer.get_future();
  // The responder may answer from another thread; the promise hands its response back to this one.
  app.app().scheme_responders().handle(
      scheme, std::move(request),
      [&answer](bridge::SchemeResponse response) { answer.set_value(std::move(response)); });
  // A responder that never answers throws after 20 seconds instead of hanging the test.
  if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
    throw std::runtime_error("no answer from " + scheme);
  bridge::SchemeResponse response = future.get();
  // Read a streamed body the way a host sends it.
  if (response.stream) {
    std::string piece(4096, '\0');
    while (const auto got = response.stream->read(piece.data(), piece.size())) {
      if (*got == 0) break;
      response.body.append(piece, 0, *got);
    }
    response.stream.reset();
  }
  return response;
}

TEST(PreviewCommands, SchemesAreRegisteredWithTheApplication) {
  PreviewTree tree;
  tree.file("b.txt", "0123456789");
  testing::run_tool(testing::convert_tool() + " -size 64x32 xc:red " +
                    testing::shell_quoted(tree.root() / "red.png"));
  TestApp app(std::nullopt, tree.drives());
  const auto part =
      ask(app, "olvane-file",
          {"GET", "/file?path=" + percent_encode_all("D:\\b.txt"), {{"Range", "bytes=2-4"}}});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, "234");
  const auto thumb =
      ask(app, "olvane-thumb", {"GET", "/thumb?path=" + percent_encode_all("D:\\red.png"), {}});
  EXPECT_EQ(thumb.status, 200);
  // The 64x32 picture comes back as a JPEG of 320x160: the longer side becomes 320 and the 2:1
  // ratio is kept.
  EXPECT_EQ(testing::identify_bytes(tree, thumb.body), "JPEG 320 160");
  // A thumb request without a path parameter is rejected with 400.
  EXPECT_EQ(ask(app, "olvane-thumb", {"GET", "/thumb", {}}).status, 400);
}

}  // namespace
}  // namespace olvane::preview
