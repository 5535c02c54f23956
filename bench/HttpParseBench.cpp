// Reading one probe answer's HTTP framing, the parser choices side by side: Beast's
// response_parser with a string body (what the transport used before: a header container with
// one allocation per field), and ResponseParser (Beast's basic_parser keeping only the fields
// the call needs, the body in the caller's string). The figure is per answer.
#include "client/http/ResponseParser.h"

#include <benchmark/benchmark.h>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <string>

namespace {

namespace http = boost::beast::http;

const std::string& answer() {
  static const std::string text = [] {
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><SOAP-ENV:Envelope "
        "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
        "<NS1:GetKernelVersionResponse xmlns:NS1=\"urn:UZELTypes-IZELSimpleKernel\"><return>516</return>"
        "</NS1:GetKernelVersionResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return "HTTP/1.1 200 OK\r\nServer: zel-kernel-sim\r\nContent-Type: text/xml; charset=utf-8\r\n"
           "Connection: Keep-Alive\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
  }();
  return text;
}

void BM_BeastResponseParser(benchmark::State& state) {
  const std::string& in = answer();
  for (auto _ : state) {
    http::response_parser<http::string_body> parser;
    boost::beast::error_code ec;
    std::size_t used = 0;
    while (!parser.is_done() && !ec)
      used += parser.put(boost::asio::const_buffer(in.data() + used, in.size() - used), ec);
    std::string body = std::move(parser.get().body());
    benchmark::DoNotOptimize(body.data());
    benchmark::DoNotOptimize(parser.get()[http::field::content_type].data());
  }
}
BENCHMARK(BM_BeastResponseParser);

void BM_ResponseParser(benchmark::State& state) {
  const std::string& in = answer();
  std::string body;
  for (auto _ : state) {
    zel::ResponseParser parser(body);
    boost::beast::error_code ec;
    std::size_t used = 0;
    while (!parser.is_done() && !ec)
      used += parser.put(boost::asio::const_buffer(in.data() + used, in.size() - used), ec);
    benchmark::DoNotOptimize(body.data());
    benchmark::DoNotOptimize(parser.contentType().data());
  }
}
BENCHMARK(BM_ResponseParser);

}  // namespace

BENCHMARK_MAIN();
