// One HTTP/1.1 response read incrementally: Beast's parser (framing, chunks, limits and their
// error texts). The body of an answer to read (a success, or a 500 that may carry a fault, in
// a content type that may be XML) goes piece by piece to a sink when one is given, and is not
// kept; any other body is kept in one string. When the length is known the string is sized
// once and can be read into directly; bytes handed back from that place are not copied again.
#pragma once

#include "BodySink.h"

#include <boost/beast/http/basic_parser.hpp>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zel {

using BodyPieces = std::function<void(std::string_view)>;

class ResponseParser final : public boost::beast::http::basic_parser<false> {
 public:
  // seen: every piece of every body, as it is parsed (the trace); sink: see above.
  explicit ResponseParser(std::string& body, const BodyPieces* seen = nullptr, const BodySink* sink = nullptr)
      : body_(body), seen_(seen), sink_(sink) {
    body_.clear();
  }

  // The body goes to the sink (known once the head is complete).
  [[nodiscard]] bool streaming() const noexcept { return streaming_; }
  [[nodiscard]] int status() const noexcept { return status_; }
  [[nodiscard]] const std::string& reason() const noexcept { return reason_; }
  [[nodiscard]] const std::string& contentType() const noexcept { return contentType_; }  // at most 256 characters
  [[nodiscard]] const std::string& challenge(bool proxy) const noexcept {
    return proxy ? proxyAuthenticate_ : wwwAuthenticate_;
  }

  // The body read so far.
  [[nodiscard]] std::string_view body() const noexcept { return std::string_view(body_).substr(0, filled()); }
  // How much of a body of known length is still missing (0 for other bodies).
  [[nodiscard]] std::size_t bodyMissing() const noexcept { return lengthKnown_ ? length_ - filled_ : 0; }
  // Room for the next read of a body of known length, at most want bytes and never past its
  // end; put() the bytes from there once they are read. Memory is touched only as it fills.
  [[nodiscard]] std::span<char> bodyRoom(std::size_t want);

 private:
  [[nodiscard]] std::size_t filled() const noexcept { return lengthKnown_ ? filled_ : body_.size(); }

  using View = boost::beast::string_view;
  void on_request_impl(boost::beast::http::verb, View, View, int, boost::beast::error_code&) override {}
  void on_response_impl(int code, View reason, int, boost::beast::error_code&) override;
  void on_field_impl(boost::beast::http::field name, View, View value, boost::beast::error_code&) override;
  void on_header_impl(boost::beast::error_code&) override;
  void on_body_init_impl(const boost::optional<std::uint64_t>& length, boost::beast::error_code&) override;
  std::size_t on_body_impl(View piece, boost::beast::error_code&) override;
  void on_chunk_header_impl(std::uint64_t, View, boost::beast::error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, View piece, boost::beast::error_code&) override;
  void on_finish_impl(boost::beast::error_code&) override {}

  void piece(View piece);

  std::string& body_;
  const BodyPieces* seen_;
  const BodySink* sink_;
  bool streaming_ = false;
  std::size_t filled_ = 0;
  std::size_t length_ = 0;
  bool lengthKnown_ = false;
  int status_ = 0;
  std::string reason_;
  std::string contentType_;
  std::string wwwAuthenticate_;
  std::string proxyAuthenticate_;
  bool fieldSeen_[3] = {false, false, false};  // the first of each of the three fields counts
};

}  // namespace zel
