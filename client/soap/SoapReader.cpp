/*
 * Reads SOAP envelopes and lone XML values into the slots a caller hands over, as the bytes
 * arrive. The tokenizer calls startElement, text and endElement; each event goes first to the open
 * recordings, then to the value reader at work, and when none is at work the depth decides what
 * the element means. What an event handler throws is held while the tokenizer goes on, and comes
 * out when the reading is finished, so feeding must be followed by finishing. Responses read their
 * values during the parse where they can; requests keep the whole operation element and read from
 * it afterwards.
 */
#include "SoapReader.h"

#include "References.h"
#include "SoapEnvelope.h"
#include "SoapFault.h"
#include "ValueReader.h"
#include "client/base/AsciiCase.h"
#include "client/base/Errors.h"
#include "client/types/ValueText.h"
#include "client/xml/NamespaceScope.h"
#include "client/xml/XmlNames.h"
#include "client/xml/XmlRecording.h"
#include "client/xml/XmlTokenizer.h"

#include <exception>
#include <optional>

namespace zel {
namespace {

// A passed limit has its own wording, because the text may be well-formed up to that point.
ResponseError notXml(const XmlSyntaxError& e) {
  if (e.limitPassed)
    return ResponseError("The response is larger than the reader takes: " + e.description + " at offset " +
                         std::to_string(e.offset));
  return ResponseError("The response is not XML: " + e.description + " at offset " + std::to_string(e.offset));
}

// The envelope as it arrives: its element, the Header's blocks, the Body's first element and
// the elements with an id beside it. What the Body's first element means is the job of the
// class that derives: a response (result, in-out values, a fault) or a request.
class EnvelopeReader : public XmlHandler {
 public:
  // Both value readers share one budget, so headers and results count against the same limits; the
  // one for headers gets no reference table.
  EnvelopeReader(const TypeCatalogue& catalogue, const ReadLimits& limits, std::size_t expectedBytes,
                 std::vector<ReceivedHeader>* headers, bool checkMustUnderstand)
      : catalogue_(catalogue),
        budget_(limits, expectedBytes),
        values_(catalogue, limits, scope_, budget_, &references_),
        headerValues_(catalogue, limits, scope_, budget_, nullptr),
        headers_(headers),
        checkMustUnderstand_(checkMustUnderstand),
        tokenizer_(*this, limits.xml) {}

  // Throws nothing: an error that stops the tokenizer is kept in syntaxError_, later bytes are
  // then ignored, and finishEnvelope() raises it.
  void feed(std::string_view bytes) noexcept {
    if (syntaxError_) return;
    // The budget is told the running total, not the piece: after pieces of 100 and 50 bytes it
    // gets 100, then 150.
    seen_ += bytes.size();
    budget_.bytesSeen(seen_);
    try {
      tokenizer_.feed(bytes);
    } catch (const XmlSyntaxError& e) {
      // A body that is not XML fails as such whatever came before; a limit passed by XML that
      // is well-formed so far comes after an error met earlier.
      syntaxError_ = e.limitPassed && error_ ? error_ : std::make_exception_ptr(notXml(e));
    } catch (...) {
      // The refusal of a document type lands here too, since doctype() throws through the
      // tokenizer instead of going through fail().
      syntaxError_ = std::current_exception();
    }
  }

  // The end of the envelope: the first error, in the order the envelope is read.
  void finishEnvelope() {
    // When feed() has already failed, the tokenizer is not asked to finish; its state means
    // nothing by then.
    if (!syntaxError_) {
      try {
        tokenizer_.finish();
      } catch (const XmlSyntaxError& e) {
        if (e.limitPassed && error_) std::rethrow_exception(error_);
        throw notXml(e);
      }
    }
    // Comes before error_: a Fault read whole and then followed by broken XML is reported as not
    // XML, because the fault is in error_ and the syntax error in syntaxError_.
    if (syntaxError_) std::rethrow_exception(syntaxError_);
    if (error_) std::rethrow_exception(error_);
  }

  // Depth 1 is the Envelope, 2 its Header and Body, 3 the header blocks and the Body's elements, 4
  // the children of the operation.
  void startElement(std::string_view qname, std::span<const XmlAttribute> attributes) final {
    // The scope is entered before anything else, as an element may declare the prefix of its own
    // name. Scope and depth move even after an error, because endElement() undoes both for each
    // element.
    scope_.enter(attributes);
    ++depth_;
    if (error_) return;
    try {
      // Before the dispatch below: a recording that the dispatch opens is made with this start tag
      // already in it, and would otherwise get it twice.
      tee([&](XmlRecording& r) { r.startElement(qname, attributes); });
      if (active_ != nullptr) {
        active_->startElement(qname, attributes);
        return;
      }
      switch (depth_) {
        case 1:
          envelope(qname);
          break;
        case 2:
          envelopeChild(qname, attributes);
          break;
        case 3:
          if (level2_ == Level2::Header)
            headerBlock(qname, attributes);
          else if (level2_ == Level2::Body)
            bodyChild(qname, attributes);
          break;
        default:
          // Deeper elements that no value reader takes are passed over, though an open recording
          // still gets them.
          if (depth_ == 4 && level3_ == Level3::Operation) operationChild(qname, attributes);
          break;
      }
    } catch (...) {
      fail();
    }
  }

  void text(std::string_view text, XmlTextKind kind) final {
    if (error_) return;
    try {
      tee([&](XmlRecording& r) { r.text(text, kind); });
      // Text directly in the Envelope counts as content unless it is blank; a CDATA section counts
      // even when blank.
      if (active_ != nullptr)
        active_->text(text, kind);
      else if (depth_ == 1 && (kind == XmlTextKind::CData || !isBlank(text)))
        envelopeContent_ = true;
    } catch (...) {
      fail();
    }
  }

  void endElement() final {
    if (!error_) {
      try {
        // The recordings get the end first, so that ended() finds the one that closes here
        // complete.
        tee([&](XmlRecording& r) { r.endElement(); });
        // True when the outermost element of the value has ended. The same event then goes on to
        // ended(), with active_ cleared, so the next element is again dispatched by depth.
        if (active_ != nullptr && active_->endElement()) {
          active_ = nullptr;
          // A header reaches the caller's list only when its block was read to the end; one that
          // fails midway stays behind in pendingHeader_.
          if (pendingHeader_) {
            headers_->push_back(std::move(*pendingHeader_));
            pendingHeader_.reset();
          }
        }
        if (active_ == nullptr) ended();
      } catch (...) {
        fail();
      }
    }
    // After ended(), which still needs the depth of the element that closes.
    scope_.leave();
    --depth_;
  }

  void doctype() final {
    // SOAP forbids a DTD. Refusing it outright means no entity is ever expanded or fetched; the
    // reading stops here, before the tokenizer meets a reference to an entity it declares.
    throw ResponseError("The response carries a document type declaration, which SOAP does not allow");
  }

 protected:
  // The kind of the Envelope's child, and of the Body's child, that started last. Neither goes
  // back to None when its element ends; the next start at that level sets it anew.
  enum class Level2 { None, Header, Body, Other };
  enum class Level3 { None, Operation, Fault, Other };

  // The Body's first element starts.
  virtual void operationElement(std::string_view qname, std::span<const XmlAttribute> attributes) = 0;
  // A child of the operation element starts (responses: result and in-out values).
  virtual void operationChild(std::string_view, std::span<const XmlAttribute>) {}
  // The operation element has ended.
  virtual void operationEnded() {}

  // Protected and not virtual: outside code cannot delete a reader through this base.
  ~EnvelopeReader() = default;

  // To be called from a catch block only, as it takes the exception in flight. The first error
  // stays; once it is set, events do no more than move scope_ and depth_.
  void fail() {
    if (!error_) error_ = std::current_exception();
  }
  // Found after the Body: counts only when reading the Body found nothing wrong.
  void failLate(const ResponseError& e) {
    if (!lateError_) lateError_ = std::make_exception_ptr(e);
  }
  void rethrowLate() const {
    if (lateError_) std::rethrow_exception(lateError_);
  }
  // A recording of the element just started, charged to the budget with the namespace
  // declarations it needs when no recording shares them yet.
  std::unique_ptr<XmlRecording> record(std::string_view qname, std::span<const XmlAttribute> attributes) {
    bool made = false;
    // made tells whether this call built the snapshot; one shared with an earlier recording was
    // charged then and is not charged again.
    auto namespaces = scope_.snapshot(&made);
    if (made) budget_.charge(NamespaceScope::bytesOf(*namespaces));
    auto recording = std::make_unique<XmlRecording>(qname, attributes, std::move(namespaces));
    budget_.charge(recording->bytes());
    return recording;
  }

  const TypeCatalogue& catalogue_;
  // scope_, budget_ and references_ must stay declared before the two value readers, whose
  // constructors take them: members are built in the order of declaration.
  NamespaceScope scope_;
  ValueBudget budget_;
  References references_;
  ValueReader values_;
  ValueReader headerValues_;  // header blocks refer to nothing
  // The value reader that gets the events, either values_ or headerValues_; null while elements
  // are dispatched by depth.
  ValueReader* active_ = nullptr;
  std::vector<ReceivedHeader>* headers_;
  bool checkMustUnderstand_;
  Level3 level3_ = Level3::None;
  int depth_ = 0;
  std::unique_ptr<XmlRecording> operationRecording_;  // the operation element, where it is kept
  std::unique_ptr<XmlRecording> childRecording_;      // a child of it whose role is not known yet
  std::unique_ptr<XmlRecording> faultRecording_;
  std::exception_ptr error_;

 private:
  // Each event goes to the recordings still open; what they grow by is charged.
  template <class Each>
  void tee(Each&& each) {
    // Several recordings can be open at once, such as the operation element and its first child;
    // each holds its own copy of the event. With sizes 1000 and 200 growing to 1040 and 210,
    // before is 1200, after is 1250, and 50 is charged.
    if (!operationRecording_ && !childRecording_ && !faultRecording_ && !idRecording_) return;
    std::size_t before = 0;
    std::size_t after = 0;
    for (XmlRecording* r :
         {operationRecording_.get(), childRecording_.get(), faultRecording_.get(), idRecording_.get()})
      if (r != nullptr && !r->complete()) {
        before += r->bytes();
        each(*r);
        after += r->bytes();
      }
    // The sum can also shrink over an event, and then the difference goes back to the budget.
    if (after > before) budget_.charge(after - before);
    if (after < before) budget_.release(before - after);
  }

  void envelope(std::string_view qname) {
    const std::string_view ns = scope_.resolve(prefixOf(qname));
    const std::string_view local = localName(qname);
    // The prefix itself does not matter, only the namespace it resolves to.
    if (local != "Envelope" || ns != kEnvelopeNamespace)
      throw ResponseError("Dokumentelement " + std::string(kEnvelopeNamespace) + ":Envelope erwartet, " +
                          std::string(ns) + ":" + std::string(local) + " gefunden");
  }

  void envelopeChild(std::string_view qname, std::span<const XmlAttribute> attributes) {
    envelopeContent_ = true;
    const std::string_view local = localName(qname);
    // Stays Other for a repeated Header or Body, so the children of the second one are passed
    // over.
    level2_ = Level2::Other;
    if (local == "Header" || local == "Body") {
      bool& seen = local == "Header" ? sawHeader_ : sawBody_;
      // A second Header before the Body fails at once. A second Body, or a second Header after the
      // Body, is only noted as a late error, and the reading goes on.
      if (seen) {
        // Once the Body was read, what it holds counts first.
        if (!sawBody_) throw ResponseError("Ungültige SOAP-Antwort");
        failLate(ResponseError("Ungültige SOAP-Antwort"));
        return;
      }
      seen = true;
      level2_ = local == "Header" ? Level2::Header : Level2::Body;
      return;
    }
    // Elements beside Header and Body matter only when they carry an id that references can name.
    arrival(qname, attributes);
  }

  void headerBlock(std::string_view qname, std::span<const XmlAttribute> attributes) {
    // Without a list, blocks are not looked at, and neither is their mustUnderstand.
    if (headers_ == nullptr) return;
    const std::string_view local = localName(qname);
    const std::string_view ns = scope_.resolve(prefixOf(qname));
    const TypeInfo* match = nullptr;
    // Local name and namespace must both match; if several registered headers do, the last one
    // counts.
    for (const TypeRef h : catalogue_.headers)
      if (h().xmlName == local && h().xmlNamespace == ns) match = &h();
    if (match != nullptr) {
      pendingHeader_.emplace(ReceivedHeader{AnyValue(*match)});
      void* object = match->recordInfo->create();
      match->recordInfo->slotSet(pendingHeader_->value.slot(), object);
      // The block's own start tag has gone by, so the reader starts with the fields: the next
      // element to come is the first field of the object, which already sits in the slot.
      headerValues_.beginFields(*match, object, 1);
      active_ = &headerValues_;
      return;
    }
    // Responses check this, requests do not. The attribute is found by its local name, whatever
    // its prefix.
    if (!checkMustUnderstand_) return;
    for (const XmlAttribute& a : attributes)
      if (localName(a.name) == "mustUnderstand" && isTrueText(a.value))
        throw FaultError(
            "SOAP-Header " + std::string(local) + " mit Attribut 'mustUnderstand' true wurde nicht behandelt",
            "MustUnderstand", "", "");
  }

  void bodyChild(std::string_view qname, std::span<const XmlAttribute> attributes) {
    // The first element is the operation even when it carries an id; those after it matter only as
    // targets of references.
    if (!sawOperation_) {
      sawOperation_ = true;
      operationElement(qname, attributes);
      return;
    }
    level3_ = Level3::Other;
    arrival(qname, attributes);
  }

  // An element with an id among the Body's or the Envelope's children.
  void arrival(std::string_view qname, std::span<const XmlAttribute> attributes) {
    const XmlAttribute* id = plainAttribute(attributes, "id");
    if (id == nullptr) return;
    // values_ decides by what it knows of the id: read the element now into a slot, keep it to be
    // read later, or let it go by.
    switch (values_.arrived(id->value, attributes)) {
      case ValueReader::Arrival::Read:
        active_ = &values_;
        break;
      case ValueReader::Arrival::Record:
        // Copied, because the name is needed again only when the element has ended, long after
        // this event.
        idName_.assign(id->value);
        idRecording_ = record(qname, attributes);
        break;
      case ValueReader::Arrival::Pass:
        break;
    }
  }

  // An element this reader follows has ended (no value is being read).
  void ended() {
    if (idRecording_ && idRecording_->complete()) {
      std::unique_ptr<XmlRecording> kept = std::move(idRecording_);
      values_.recorded(idName_, std::move(kept));
    }
    // level3_ changes before the call, so the operation counts as closed even if operationEnded()
    // throws.
    if (depth_ == 3 && level2_ == Level2::Body && level3_ == Level3::Operation) {
      level3_ = Level3::Other;
      operationEnded();
    }
    // The fault becomes error_ like any other, so the caller gets it from finish() and not in the
    // middle of feeding.
    if (depth_ == 3 && level3_ == Level3::Fault) throwFault(*faultRecording_);
    if (depth_ == 1 && !envelopeContent_) throw ResponseError("Ungültige SOAP-Anforderung");
  }

  std::exception_ptr syntaxError_;
  std::exception_ptr lateError_;
  std::size_t seen_ = 0;
  Level2 level2_ = Level2::None;
  bool sawHeader_ = false;
  bool sawBody_ = false;
  bool sawOperation_ = false;
  bool envelopeContent_ = false;
  std::optional<ReceivedHeader> pendingHeader_;
  std::unique_ptr<XmlRecording> idRecording_;
  std::string idName_;
  // Declared last, so that everything its calls into this handler touch is built before it.
  XmlTokenizer tokenizer_;
};

}  // namespace

// A response: a Fault, or the operation's response element with its result and in-out values.
struct ResponseReader::Impl final : EnvelopeReader {
  Impl(const TypeCatalogue& catalogue, const ServiceInfo& service, const OperationInfo& op, void* resultSlot,
       std::span<const Argument> args, std::vector<ReceivedHeader>& headers, const ReadLimits& limits,
       std::size_t expectedBytes)
      : EnvelopeReader(catalogue, limits, expectedBytes, &headers, true),
        service_(service),
        op_(op),
        resultSlot_(resultSlot),
        args_(args),
        done_(op.params.size()) {}

  void operationElement(std::string_view qname, std::span<const XmlAttribute> attributes) override {
    // With level3_ at Fault, operationChild() is not called for the fault's parts; they only go
    // into the recording.
    if (localName(qname) == "Fault") {
      level3_ = Level3::Fault;
      faultRecording_ = record(qname, attributes);
      return;
    }
    level3_ = Level3::Operation;
    // Only a response without its result quotes the response element.
    if (resultMayBeMissing()) operationRecording_ = record(qname, attributes);
  }

  // Say results are named "return" and the children are "a", then "return": "a" is recorded, and
  // when "return" comes it is read as an in-out parameter, then "return" as the result. If "a" is
  // the only child, operationEnded() reads it as the result.
  void operationChild(std::string_view qname, std::span<const XmlAttribute> attributes) override {
    const std::string_view local = localName(qname);
    ++children_;
    if (op_.result != nullptr && !resultFound_) {
      // The result is the only element, or the first named as the service names results. A
      // first element of another name waits (kept) until it is known which it is.
      if (children_ == 1 && !isResultName(local)) {
        childRecording_ = record(qname, attributes);
        return;
      }
      // A second child proves the first was not the only one, so the first can only be a
      // parameter.
      if (childRecording_) {
        const std::unique_ptr<XmlRecording> first = std::move(childRecording_);
        readRecordedParameter(*first);
      }
      if (isResultName(local)) {
        readResult(attributes);
        return;
      }
    }
    // An element that names no parameter still open is passed over.
    if (const int i = parameterNamed(local); i >= 0) {
      done_[static_cast<std::size_t>(i)] = true;
      const ParamInfo& p = op_.params[static_cast<std::size_t>(i)];
      values_.begin(attributes, p.type(), args_[static_cast<std::size_t>(i)].slot, 1, true);
      active_ = &values_;
    }
  }

  void operationEnded() override {
    // Still held here means no second child came, so this one is the result whatever its name.
    if (childRecording_) {
      const std::unique_ptr<XmlRecording> only = std::move(childRecording_);
      resultFound_ = true;
      operationRecording_.reset();
      values_.readRecorded(*only, 0, op_.result(), resultSlot_, 1);
    }
    // The recording exists whenever this is reached: operationElement() made it under the same
    // condition, and it is dropped earlier only together with setting resultFound_.
    if (op_.result != nullptr && !resultFound_ && resultMayBeMissing())
      throw ResponseError("SOAP-Antwortpaket: Ergebniselement erwartet, \"" + quotedXml(*operationRecording_) +
                          "\" gefunden");
    operationRecording_.reset();
  }

  void expect(std::size_t bytes) noexcept { budget_.expect(bytes); }
  [[nodiscard]] const ValueBudget& budget() const noexcept { return budget_; }

  // The order ranks the errors: those of the envelope, then those left in the values, and last a
  // repeated Header or Body.
  void finish() {
    finishEnvelope();
    values_.finish();
    rethrowLate();
  }

 private:
  // True for the kinds whose missing result is an error. For a Record or Variant, a response
  // without the element passes and the slot is left as it was.
  [[nodiscard]] bool resultMayBeMissing() const {
    return op_.result != nullptr && op_.result().kind != Kind::Record && op_.result().kind != Kind::Variant;
  }
  [[nodiscard]] bool isResultName(std::string_view local) const {
    for (const std::string& name : service_.resultNames)
      if (equalsIgnoreCase(local, name)) return true;
    return false;
  }
  // The first in-out parameter of exactly that name, letter case included, that has a slot and is
  // not filled yet; -1 when there is none. Through done_ each parameter is filled at most once, so
  // a repeated element cannot overwrite it.
  [[nodiscard]] int parameterNamed(std::string_view local) const {
    for (std::size_t i = 0; i < op_.params.size(); ++i) {
      const ParamInfo& p = op_.params[i];
      if (!done_[i] && p.inOut && p.name == local && args_[i].slot != nullptr) return static_cast<int>(i);
    }
    return -1;
  }
  void readResult(std::span<const XmlAttribute> attributes) {
    resultFound_ = true;
    // The response element is no longer needed for a message, so recording it stops here.
    operationRecording_.reset();
    values_.begin(attributes, op_.result(), resultSlot_, 1);
    active_ = &values_;
  }
  void readRecordedParameter(const XmlRecording& element) {
    const int i = parameterNamed(localName(element.name()));
    if (i < 0) return;
    done_[static_cast<std::size_t>(i)] = true;
    values_.readRecorded(element, 0, op_.params[static_cast<std::size_t>(i)].type(),
                         args_[static_cast<std::size_t>(i)].slot, 1, true);
  }

  // The service, the operation, the result slot and the arguments are referred to, not copied, and
  // must outlive the reader.
  const ServiceInfo& service_;
  const OperationInfo& op_;
  void* resultSlot_;
  std::span<const Argument> args_;
  std::vector<bool> done_;
  std::size_t children_ = 0;
  bool resultFound_ = false;
};

ResponseReader::ResponseReader(const TypeCatalogue& catalogue, const ServiceInfo& service, const OperationInfo& op,
                               void* resultSlot, std::span<const Argument> args, std::vector<ReceivedHeader>& headers,
                               const ReadLimits& limits, std::size_t expectedBytes)
    : impl_(std::make_unique<Impl>(catalogue, service, op, resultSlot, args, headers, limits, expectedBytes)) {}

// Defined here because deleting impl_ needs the complete Impl, which the header does not have.
ResponseReader::~ResponseReader() = default;

void ResponseReader::expect(std::size_t bytes) noexcept { impl_->expect(bytes); }

void ResponseReader::feed(std::string_view bytes) noexcept { impl_->feed(bytes); }

void ResponseReader::finish() { impl_->finish(); }

std::size_t ResponseReader::bytesMade() const noexcept { return impl_->budget().bytesMade(); }

std::size_t ResponseReader::byteLimit() const noexcept { return impl_->budget().byteLimit(); }

void readResponse(std::string& body, const TypeCatalogue& catalogue, const ServiceInfo& service,
                  const OperationInfo& op, void* resultSlot, std::span<const Argument> args,
                  std::vector<ReceivedHeader>& headers, const ReadLimits& limits) {
  // The whole body is at hand, so its size is the expected size; errors come from finish(), as
  // feed() throws nothing.
  ResponseReader reader(catalogue, service, op, resultSlot, args, headers, limits, body.size());
  reader.feed(body);
  reader.finish();
}

namespace envelope {
namespace {

// A request: its operation element is kept whole, and read child by child when visited.
class RequestReader final : public EnvelopeReader, public BodyElement {
 public:
  RequestReader(const TypeCatalogue& catalogue, const ReadLimits& limits, std::size_t bytes,
                std::vector<ReceivedHeader>* headers)
      : EnvelopeReader(catalogue, limits, bytes, headers, false) {}

  void operationElement(std::string_view qname, std::span<const XmlAttribute> attributes) override {
    level3_ = Level3::Operation;
    // Qualified, as the member localName() hides the free function of that name.
    name_.assign(zel::localName(qname));
    // Resolved now: by the time of the visit the scope has left this element and its declarations.
    nameSpace_.assign(scope_.resolve(prefixOf(qname)));
    operationRecording_ = record(qname, attributes);
  }

  // The envelope is read to its end before the visitor runs, so it is not called for one that
  // fails. kept_ must be set first, because readChild() reads from it.
  void visit(const std::function<void(BodyElement&)>& visitor) {
    finishEnvelope();
    if (!operationRecording_) return;
    kept_ = std::move(operationRecording_);
    visitor(*this);
  }

  [[nodiscard]] std::string_view localName() const override { return name_; }
  [[nodiscard]] std::string_view nameSpace() const override { return nameSpace_; }
  // Children can be asked for in any order, since they come from the recording. The namespace is
  // not compared, and the slot is not touched when the result is false.
  bool readChild(std::string_view local, const TypeInfo& type, void* slot) override {
    for (const auto& [at, name] : kept_->children())
      if (zel::localName(name) == local) {
        values_.readRecorded(*kept_, at, type, slot, 1);
        // Finished for each child, before the visitor goes on with the slot.
        values_.finish();
        return true;
      }
    return false;
  }

 private:
  std::string name_;
  std::string nameSpace_;
  std::unique_ptr<XmlRecording> kept_;
};

}  // namespace

void readBodyElement(std::string& text, const TypeCatalogue& catalogue, const ReadLimits& limits,
                     const std::function<void(BodyElement&)>& visit, std::vector<ReceivedHeader>* headers) {
  RequestReader reader(catalogue, limits, text.size(), headers);
  reader.feed(text);
  reader.visit(visit);
}

}  // namespace envelope

namespace {

// A lone value: the document element is the value.
class LoneValueReader final : public XmlHandler {
 public:
  LoneValueReader(const TypeCatalogue& catalogue, const ReadLimits& limits, std::size_t bytes, const TypeInfo& type,
                  void* slot)
      : budget_(limits, bytes), values_(catalogue, limits, scope_, budget_, nullptr), type_(type), slot_(slot) {
    // The whole text is handed over in one piece, so its size is told once.
    budget_.bytesSeen(bytes);
  }

  void startElement(std::string_view qname, std::span<const XmlAttribute> attributes) override {
    scope_.enter(attributes);
    if (error_ || done_) return;
    try {
      // The document element starts the value whatever its name; the elements below it go to the
      // value reader.
      if (!values_.busy())
        values_.begin(attributes, type_, slot_, 1);
      else
        values_.startElement(qname, attributes);
    } catch (...) {
      error_ = std::current_exception();
    }
  }
  void text(std::string_view text, XmlTextKind kind) override {
    if (error_ || done_ || !values_.busy()) return;
    try {
      values_.text(text, kind);
    } catch (...) {
      error_ = std::current_exception();
    }
  }
  void endElement() override {
    if (!error_ && !done_) {
      try {
        // Set when the document element has ended; value events after that are ignored, while the
        // scope is still kept in step.
        done_ = values_.endElement();
      } catch (...) {
        error_ = std::current_exception();
      }
    }
    scope_.leave();
  }
  void doctype() override {}

  void rethrow() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  NamespaceScope scope_;
  ValueBudget budget_;
  ValueReader values_;
  const TypeInfo& type_;
  void* slot_;
  bool done_ = false;
  std::exception_ptr error_;
};

}  // namespace

void readValueFromXml(std::string& xml, const TypeCatalogue& catalogue, const TypeInfo& type, void* slot,
                      const ReadLimits& limits) {
  LoneValueReader reader(catalogue, limits, xml.size(), type, slot);
  XmlTokenizer tokenizer(reader, limits.xml);
  try {
    tokenizer.feed(xml);
    tokenizer.finish();
  } catch (const XmlSyntaxError& e) {
    throw ResponseError("The text is not XML: " + e.description);
  }
  // Reached only when the text was XML to its end, so a syntax error comes before an error in the
  // value.
  reader.rethrow();
}

}  // namespace zel
