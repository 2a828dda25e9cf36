// SHA-256 of bytes that arrive piece by piece (a download hashed while it is
// received). Any thread; one stream per transfer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace olvane::mirtal {

class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  void update(std::string_view bytes);
  // 64 lower-case hexadecimal digits; the stream is spent afterwards.
  [[nodiscard]] std::string hex_digest();

 private:
  struct Free {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, Free> context_;
};

// Whether two hex digests are equal ignoring ASCII case (different lengths
// differ).
[[nodiscard]] bool same_digest(std::string_view a, std::string_view b);

}  // namespace olvane::mirtal
