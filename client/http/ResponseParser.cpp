/*
 * Takes the callbacks of Beast's parser and decides, once the head is complete, whether the body
 * goes to the sink or into the caller's string. Status and content type are stored first, because
 * on_header_impl reads both to set streaming_, and the body callbacks follow that flag. For a body
 * of known length, bodyRoom and on_body_impl work as a pair around filled_: one offers the place
 * after the bytes counted so far, the other counts what arrived there.
 */
#include "ResponseParser.h"

#include "client/base/AsciiCase.h"

#include <algorithm>
#include <cstring>

namespace zel {

namespace http = boost::beast::http;

void ResponseParser::on_response_impl(int code, View reason, int, boost::beast::error_code&) {
  status_ = code;
  reason_.assign(reason.data(), reason.size());
}

void ResponseParser::on_field_impl(http::field name, View, View value, boost::beast::error_code&) {
  std::string* target = nullptr;
  std::size_t limit = std::string::npos;
  int which = 0;
  switch (name) {
    case http::field::content_type:
      target = &contentType_, limit = 256, which = 0;
      break;
    case http::field::www_authenticate:
      target = &wwwAuthenticate_, which = 1;
      break;
    case http::field::proxy_authenticate:
      target = &proxyAuthenticate_, which = 2;
      break;
    default:
      return;
  }
  // A flag rather than a test for empty text, so an empty first field also shuts out later ones.
  if (fieldSeen_[which]) return;
  fieldSeen_[which] = true;
  target->assign(value.data(), std::min(value.size(), limit));
}

void ResponseParser::on_header_impl(boost::beast::error_code&) {
  if (sink_ == nullptr || !sink_->piece) return;
  const bool toRead = (status_ >= 200 && status_ < 300) || status_ == 500;
  const std::string type = asciiLowered(contentType_);
  streaming_ = toRead && type != "text/plain" && type != "text/html";
}

void ResponseParser::piece(View piece) {
  if (seen_ != nullptr && *seen_) (*seen_)(std::string_view(piece.data(), piece.size()));
  if (streaming_) sink_->piece(std::string_view(piece.data(), piece.size()));
}

void ResponseParser::on_body_init_impl(const boost::optional<std::uint64_t>& length, boost::beast::error_code&) {
  // The parser has checked a declared length against the body limit already.
  lengthKnown_ = length.has_value();
  if (lengthKnown_) {
    length_ = static_cast<std::size_t>(*length);
    if (!streaming_)
      body_.reserve(length_);
    else if (sink_->announced)
      sink_->announced(length_);
  }
}

std::span<char> ResponseParser::bodyRoom(std::size_t want) {
  // With length_ 1000, filled_ 900 and want 4096, end is 1000 and the span holds 100 bytes. Taking
  // the minimum before adding keeps a huge want from overflowing.
  const std::size_t end = filled_ + std::min(want, length_ - filled_);
  if (body_.size() < end) body_.resize(end);
  return {body_.data() + filled_, end - filled_};
}

std::size_t ResponseParser::on_body_impl(View piece, boost::beast::error_code&) {
  this->piece(piece);
  if (streaming_) {
    // Counted though not kept, so that bodyMissing() still falls to 0.
    filled_ += piece.size();
  } else if (!lengthKnown_) {
    body_.append(piece.data(), piece.size());
  } else {
    // Bytes read straight into their place are only counted.
    if (piece.data() != body_.data() + filled_) {
      if (body_.size() < filled_ + piece.size()) body_.resize(filled_ + piece.size());
      std::memcpy(body_.data() + filled_, piece.data(), piece.size());
    }
    filled_ += piece.size();
  }
  return piece.size();
}

std::size_t ResponseParser::on_chunk_body_impl(std::uint64_t, View piece, boost::beast::error_code&) {
  this->piece(piece);
  if (!streaming_) body_.append(piece.data(), piece.size());
  return piece.size();
}

}  // namespace zel
