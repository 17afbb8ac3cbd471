// The runtime's core, without Qt: reference counting, strings, class tables, exceptions,
// delegates, plug-in entry points and the mass property setter.
//
// Every test runs in the Balanced fixture, which checks at its end that the test left as
// many live objects and strings as it found: a retain without its release fails the test.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/builder.h"
#include "runtime/core/class.h"
#include "runtime/core/delegate.h"
#include "runtime/core/exceptions.h"
#include "runtime/core/object.h"
#include "runtime/core/plugins.h"
#include "runtime/core/properties.h"
#include "runtime/core/string.h"
#include "raised.h"

using rt::Ref;
using rt::String;

namespace {

// ---- classes of our own, registered the way the runtime registers its own ----

// A class with one operation in slot 0 and one event, for the class-table tests.
class Shape : public rt::Object {
 public:
  // Builds the class once, on the first call, and returns the same table after that. The order of
  // .operations fixes the slots: Describe is slot 0 and Scaled is slot 1, which is what kDescribe
  // and kScaled name. The class also has one event, Changed, and the property Sides, bound to the
  // sides field as type "i4".
  static rt::Class* Lookup();
  // Read by shapeScaled and by the Sides property; the tests set it directly before calling
  // through the table.
  int32_t sides = 0;
};

// Overrides only Describe, so slot 0 of its table gives 4 while slot 1, Scaled, keeps Shape's
// code.
class Square : public Shape {
 public:
  static rt::Class* Lookup();
};

// Outside Shape's line and without operations of its own. The tests use it for a slot the class
// lacks and for a cast that must be refused.
class Stranger : public rt::Object {
 public:
  static rt::Class* Lookup();
};

// Each Describe routine returns a fixed number, 1 for Shape and 4 for Square, so a test can tell
// which table entry ran.
int32_t shapeDescribe(rt::Object*) { return 1; }
int32_t squareDescribe(rt::Object*) { return 4; }
// Multiplies the receiver's sides by the argument: with sides 4 and by 3 the result is 12.
int32_t shapeScaled(rt::Object* self, int32_t by) { return static_cast<Shape*>(self)->sides * by; }

// The template argument fixes the signature CallVirtual uses for the call; the index must match
// the position of "Describe" in Shape's operations.
constexpr rt::SlotId<int32_t(rt::Object*)> kDescribe{0};
// Slot 1 matches "Scaled", the second operation Shape declares.
constexpr rt::SlotId<int32_t(rt::Object*, int32_t)> kScaled{1};

rt::Class* Shape::Lookup() {
  // The function-local static makes the class once per process; Balanced::SetUp calls this before
  // counting live objects and strings.
  static rt::Class* c =
      rt::BuildClass({.name = "Shape",
                      .super = rt::ObjectClass(),
                      .construct = rt::ConstructNative<Shape>,
                      .nativeSize = sizeof(Shape),
                      .operations = {{"Describe", rt::code(&shapeDescribe)}, {"Scaled", rt::code(&shapeScaled)}},
                      .events = {{"Changed", "( )"}},
                      .properties = {rt::FieldProperty<&Shape::sides>("Sides", "i4")}});
  return c;
}

rt::Class* Square::Lookup() {
  // Naming Shape::Lookup() as the super class builds Shape first if it does not exist yet.
  static rt::Class* c = rt::BuildClass({.name = "Square",
                                        .super = Shape::Lookup(),
                                        .construct = rt::ConstructNative<Square>,
                                        .nativeSize = sizeof(Square),
                                        .overrides = {{"Describe", rt::code(&squareDescribe)}}});
  return c;
}

rt::Class* Stranger::Lookup() {
  // No operations, events or properties: only the native part and the constructor.
  static rt::Class* c = rt::BuildClass({.name = "Stranger",
                                        .super = rt::ObjectClass(),
                                        .construct = rt::ConstructNative<Stranger>,
                                        .nativeSize = sizeof(Stranger)});
  return c;
}

// A class whose properties cover every type a design record carries.
class Gadget : public rt::Object {
 public:
  // Each property below pairs a field with the type code the mass property setter uses to read its
  // value from a record.
  static rt::Class* Lookup();
  String title;
  // The defaults 7, 7, {1, 2, 3} and false are repeated in GadgetState, so a field no entry
  // touched compares equal to the expected state.
  int32_t width = 7;
  int32_t kind = 7;
  rt::Color color{1, 2, 3};
  bool visible = false;
  // Its record has a getter only, so a design record that names Caption must be refused.
  String caption;  // read-only: no setter
};

// The integer argument is ignored; the getter returns the caption field.
String gadgetCaption(rt::Object* o, int32_t) { return static_cast<Gadget*>(o)->caption; }

rt::Class* Gadget::Lookup() {
  // Type codes as the record tests use them: "s" is a length-prefixed string, "i4" and
  // "i4<Some.Enum>" are four-byte integers, "c" is three colour bytes and "b" is one boolean byte.
  // Caption is written as a raw record whose setter slot is nullptr.
  static rt::Class* c = rt::BuildClass({.name = "Gadget",
                                        .super = rt::ObjectClass(),
                                        .construct = rt::ConstructNative<Gadget>,
                                        .nativeSize = sizeof(Gadget),
                                        .properties = {rt::FieldProperty<&Gadget::title>("Title", "s"),
                                                       rt::FieldProperty<&Gadget::width>("Width", "i4"),
                                                       rt::FieldProperty<&Gadget::kind>("Kind", "i4<Some.Enum>"),
                                                       rt::FieldProperty<&Gadget::color>("BackColor", "c"),
                                                       rt::FieldProperty<&Gadget::visible>("Visible", "b"),
                                                       {"Caption", "s", rt::code(&gadgetCaption), nullptr}}});
  return c;
}

// Exit routines record the order they ran in.
std::vector<std::string> gExits;
// Each routine appends its class name, so gExits shows which routines ran and in which order.
void exitOuter(rt::Object*) { gExits.push_back("Outer"); }
void exitInner(rt::Object*) { gExits.push_back("Inner"); }

class Outer : public rt::Object {
 public:
  static rt::Class* Lookup() {
    // Outer's exit routine is the one Heir inherits and the one Inner runs after its own.
    static rt::Class* c = rt::BuildClass({.name = "Outer",
                                          .super = rt::ObjectClass(),
                                          .construct = rt::ConstructNative<Outer>,
                                          .nativeSize = sizeof(Outer),
                                          .exit = &exitOuter});
    return c;
  }
};
// Inherits Outer's exit routine without one of its own.
class Heir : public Outer {
 public:
  static rt::Class* Lookup() {
    // No .exit field: the test expects only "Outer" once for a Heir, not twice.
    static rt::Class* c = rt::BuildClass(
        {.name = "Heir", .super = Outer::Lookup(), .construct = rt::ConstructNative<Heir>, .nativeSize = sizeof(Heir)});
    return c;
  }
};
// Has an exit routine of its own on top of Outer's.
class Inner : public Outer {
 public:
  static rt::Class* Lookup() {
    // With both Inner and Outer giving exit routines, destruction must run "Inner" before "Outer".
    static rt::Class* c = rt::BuildClass({.name = "Inner",
                                          .super = Outer::Lookup(),
                                          .construct = rt::ConstructNative<Inner>,
                                          .nativeSize = sizeof(Inner),
                                          .exit = &exitInner});
    return c;
  }
};

// An exit routine written the way the program writes every routine: it holds a reference
// to its object while it runs.
int gKeeperExits = 0;
// Counts how often the routine runs; the Keeper test expects exactly one run per destroyed object.
void exitHoldingSelf(rt::Object* self) {
  ++gKeeperExits;
  // Retains the object while it is being destroyed; the Ref releases it again when the routine
  // returns.
  auto keep = Ref<rt::Object>::retain(self);
}

class Keeper : public rt::Object {
 public:
  static rt::Class* Lookup() {
    // Builds a class whose only addition to Object is the exit routine that retains its receiver.
    static rt::Class* c = rt::BuildClass({.name = "Keeper",
                                          .super = rt::ObjectClass(),
                                          .construct = rt::ConstructNative<Keeper>,
                                          .nativeSize = sizeof(Keeper),
                                          .exit = &exitHoldingSelf});
    return c;
  }
};

// A subclass of Shape made at run time with a copy of Shape's table of virtual operations,
// for a test to change.
rt::Class* patchedClass() {
  // The lambda runs once, on the first call, and later calls return the same class.
  static rt::Class* c = [] {
    rt::Class* super = Shape::Lookup();
    // Room for the super class's members, events and properties and nothing of its own.
    rt::Class* cls =
        rt::RuntimeNewClass(super, super->members.size(), 0, super->events.size(), 0, super->properties.size(), 0);
    cls->name = String("Patched");
    // The copy is a new table, so a test that writes into cls->vtable leaves Shape's own table as
    // it was.
    cls->vtableLength = super->vtableLength;
    cls->vtable = rt::RuntimeNewVtable(cls->vtableLength);
    // Each entry is copied, so the new class starts out calling Shape's operations.
    for (size_t i = 0; i < cls->vtableLength; ++i) cls->vtable[i] = super->vtable[i];
    return cls;
  }();
  return c;
}

// A subclass of Shape that declares "Sides" again, as a String.
rt::Class* redeclaringClass() {
  // Made once, like patchedClass, but with one property slot more than Shape.
  static rt::Class* c = [] {
    rt::Class* super = Shape::Lookup();
    // The extra property slot goes at the end, after the records copied from Shape.
    rt::Class* cls =
        rt::RuntimeNewClass(super, super->members.size(), 0, super->events.size(), 0, super->properties.size() + 1, 0);
    cls->name = String("Redeclaring");
    // The last record is the class's own; giving it Shape's name in capitals tests that lookup
    // ignores case and prefers this record.
    cls->properties.back().name = String("SIDES");
    // Type "s" tells this record apart from the inherited "Sides", whose type is "i4".
    cls->properties.back().type = String("s");
    return cls;
  }();
  return c;
}

// ---- helpers ----

using testing_support::messageOf;
using testing_support::raisedBy;

// Base fixture for every suite below: counts live objects and strings before the test and compares
// them after it.
class Balanced : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration makes the class tables and their name strings once per process; do it
    // before counting so that it does not count against the first test that uses a class.
    for (auto lookup : {&rt::ObjectClass, &rt::RuntimeException::Lookup, &rt::NilObjectException::Lookup,
                        &rt::IOException::Lookup, &rt::StackOverflowException::Lookup, &rt::Delegate::Lookup,
                        &Shape::Lookup, &Square::Lookup, &Stranger::Lookup, &Gadget::Lookup, &Outer::Lookup,
                        &Heir::Lookup, &Inner::Lookup, &patchedClass, &redeclaringClass, &Keeper::Lookup}) {
      // Calls every Lookup and class maker once; the static inside each makes later calls cheap
      // and allocation-free.
      lookup();
    }
    // Read after the registrations above, so only what the test itself creates is counted.
    objects_ = rt::RuntimeLiveObjectCount();
    strings_ = rt::RuntimeLiveStringCount();
  }
  void TearDown() override {
    // A mismatch fails the test after its body, so a leak is reported against the test that caused
    // it.
    EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects_) << "the test left objects alive";
    EXPECT_EQ(rt::RuntimeLiveStringCount(), strings_) << "the test left strings alive";
  }

 private:
  int64_t objects_ = 0;
  int64_t strings_ = 0;
};

// ==== reference counting ====

using RefCounting = Balanced;

// Locking and unlocking move the reference count up and down; the object is freed only by the
// second unlock, when the count goes from 1 to 0.
TEST_F(RefCounting, RetainAndReleaseKeepTheObjectUntilTheLastReferenceGoes) {
  const int64_t before = rt::RuntimeLiveObjectCount();
  rt::Object* o = rt::RuntimeNewObject(Shape::Lookup());
  EXPECT_EQ(o->refCount(), 1u);
  EXPECT_EQ(o->cls(), Shape::Lookup());
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), before + 1);
  rt::RuntimeLockObject(o);
  EXPECT_EQ(o->refCount(), 2u);
  rt::RuntimeUnlockObject(o);
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), before + 1);
  rt::RuntimeUnlockObject(o);
  // The live count is back where it started, which Balanced checks again at tear-down.
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), before);
  // Both accept nil.
  rt::RuntimeLockObject(nullptr);
  rt::RuntimeUnlockObject(nullptr);
}

// Copies, including one to a handle of the super class, each add one reference: 1, then 2, then 3,
// and back to 1 when the inner scope ends.
TEST_F(RefCounting, RefCopiesRetainMovesTransferAndAssignmentReleasesTheOldObject) {
  auto a = rt::NewObject<Shape>(Shape::Lookup());
  Shape* raw = a.get();
  {
    Ref<Shape> copy = a;
    EXPECT_EQ(raw->refCount(), 2u);
    EXPECT_TRUE(copy == a);
    Ref<rt::Object> base = copy;  // a handle of the super class shares the same object
    EXPECT_EQ(raw->refCount(), 3u);
    EXPECT_TRUE(base == a);
  }
  EXPECT_EQ(raw->refCount(), 1u);

  // A move hands over the reference without counting: a is empty and raw still has one.
  Ref<Shape> moved = std::move(a);
  EXPECT_FALSE(a);
  EXPECT_EQ(moved.get(), raw);
  EXPECT_EQ(raw->refCount(), 1u);

  const int64_t withOne = rt::RuntimeLiveObjectCount();
  // The live count stays the same because the old object is freed as the new one is made: one
  // gone, one added.
  moved = rt::NewObject<Shape>(Shape::Lookup());  // the first object loses its last reference
  EXPECT_NE(moved.get(), raw);
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), withOne);

  Ref<Shape> retained = Ref<Shape>::retain(moved.get());
  EXPECT_EQ(moved->refCount(), 2u);
  // After leak the Ref is empty, but the count stays 2 because nothing was released.
  Shape* leaked = retained.leak();  // the caller owns that reference now
  EXPECT_FALSE(retained);
  EXPECT_EQ(moved->refCount(), 2u);
  // adopt takes over the leaked reference, so moved and adopted each release one at the end and
  // the object is freed.
  auto adopted = Ref<Shape>::adopt(leaked);  // and hands it back without a new retain
  EXPECT_EQ(moved->refCount(), 2u);
}

// Both -> and * on an empty Ref raise NilObjectException; raisedBy gives back the object that was
// raised, checked before its class is read.
TEST_F(RefCounting, UsingANilRefRaisesNilObjectExceptionInsteadOfCrashing) {
  Ref<Shape> nil;
  Ref<rt::Object> e = raisedBy([&] { (void)nil->sides; });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cls(), rt::NilObjectException::Lookup());
  EXPECT_TRUE(raisedBy([&] { (void)(*nil).sides; }));
}

// A copy of a weak reference follows the same object; lock gives a strong Ref while the object
// lives and an empty one after it is gone.
TEST_F(RefCounting, WeakRefReadsNilOnceTheObjectHasGone) {
  rt::WeakRef weak;
  rt::WeakRef copy;
  {
    auto o = rt::NewObject<Shape>(Shape::Lookup());
    weak = rt::WeakRef(o.get());
    copy = weak;
    EXPECT_EQ(o->refCount(), 1u) << "a weak reference must not retain";
    // lock adds a reference: the count goes from 1 to 2 until locked goes out of scope.
    Ref<rt::Object> locked = weak.lock();
    EXPECT_EQ(locked.get(), o.get());
    EXPECT_EQ(o->refCount(), 2u);
  }
  EXPECT_FALSE(weak.lock());
  EXPECT_FALSE(copy.lock());
  // A default WeakRef and one made from nullptr both lock to nil.
  EXPECT_FALSE(rt::WeakRef().lock());
  EXPECT_FALSE(rt::WeakRef(nullptr).lock());
}

// ==== strings ====

using Strings = Balanced;

// A default String and String("") behave the same for every operation here: size 0, data "",
// concatenation and Left.
TEST_F(Strings, TheNilStringIsTheEmptyString) {
  String nil;
  EXPECT_TRUE(nil.empty());
  EXPECT_EQ(nil.size(), 0u);
  EXPECT_STREQ(nil.data(), "");
  EXPECT_EQ(nil, "");
  EXPECT_EQ(nil, String(""));
  // An empty text has no StringData at all, so get() is nullptr.
  EXPECT_EQ(String("").get(), nullptr) << "an empty text is the nil string";
  EXPECT_TRUE((nil + nil).empty());
  EXPECT_EQ(nil + String("x"), "x");
  EXPECT_EQ(String("x") + nil, "x");
  EXPECT_TRUE(rt::Left(nil, 3).empty());
  EXPECT_EQ(rt::CharacterCount(nil), 0u);
}

// Copying a String, passing it by value, and Left over the whole length all hand out the same
// bytes instead of copying them.
TEST_F(Strings, CopiesShareTheirBytes) {
  String a("an image, base64-encoded");
  String b = a;
  EXPECT_TRUE(b.sharesBytesWith(a));
  EXPECT_EQ(b.data(), a.data());
  auto byValue = [&](String s) { return s.sharesBytesWith(a); };
  EXPECT_TRUE(byValue(a));
  EXPECT_TRUE(rt::Left(a, 500).sharesBytesWith(a)) << "Left of the whole string hands out the same bytes";
  EXPECT_FALSE(String("an image, base64-encoded").sharesBytesWith(a)) << "equal text, different bytes";
  // Two nil strings have no bytes, so they do not count as sharing.
  EXPECT_FALSE(String().sharesBytesWith(String()));
}

// fromBytes keeps all five bytes, the zero byte and the invalid 0xFF included, and size() counts
// them.
TEST_F(Strings, ZeroBytesAndInvalidUtf8AreKeptAsData) {
  const char bytes[] = {'a', '\0', '\xff', ' ', 'b'};
  String s = String::fromBytes(bytes, sizeof bytes, rt::Encoding::None);
  EXPECT_EQ(s.size(), sizeof bytes);
  EXPECT_EQ(std::memcmp(s.data(), bytes, sizeof bytes), 0);
  EXPECT_EQ(s.encoding(), rt::Encoding::None);
}

// How the concatenation treats its operands: it may reuse a buffer only when the caller
// handed over the only reference to it; a string someone else holds never changes.
struct AddCase {
  // Names the case; INSTANTIATE_TEST_SUITE_P uses it as the test name.
  const char* what;
  // Whether another String holds the left operand, so the sum may not reuse its buffer.
  bool leftShared;
  bool rightShared;
  // Room made in front of the right operand's text, which lets the sum put the left text in front
  // of it.
  size_t rightRoomBefore;
  // Which buffer the sum is expected to end up in.
  enum { Left, Right, New } result;
};

class Concatenation : public Balanced, public ::testing::WithParamInterface<AddCase> {};

// Builds "<img src=\"" + "data:" under each case and checks which buffer holds the sum and that
// shared operands are left as they were.
TEST_P(Concatenation, ReusesOnlyABufferNobodyElseHolds) {
  const AddCase& c = GetParam();
  String left("<img src=\"");
  // Five bytes of text with c.rightRoomBefore bytes of room in front of them; the bytes are filled
  // in on the next line.
  String right = String::uninitialized(5, rt::Encoding::UTF8, c.rightRoomBefore, 0);
  std::memcpy(right.mutableData(), "data:", 5);
  // Raw buffers kept before the move, to compare with the sum's buffer afterwards.
  rt::StringData* leftData = left.get();
  rt::StringData* rightData = right.get();
  // A holder adds a second reference, which makes that operand shared.
  String leftHolder = c.leftShared ? left : String();
  String rightHolder = c.rightShared ? right : String();

  // Moving both operands hands over the caller's references, so an operand nobody else holds may
  // be reused.
  String sum = std::move(left) + std::move(right);

  EXPECT_EQ(sum, "<img src=\"data:");
  switch (c.result) {
    case AddCase::Left:
      EXPECT_EQ(sum.get(), leftData) << "appended in the left operand's buffer";
      break;
    case AddCase::Right:
      EXPECT_EQ(sum.get(), rightData) << "put in front of the right operand's bytes";
      break;
    case AddCase::New:
      EXPECT_NE(sum.get(), leftData);
      EXPECT_NE(sum.get(), rightData);
      break;
  }
  if (c.leftShared) {
    EXPECT_EQ(leftHolder, "<img src=\"") << "a shared left operand was changed";
  }
  if (c.rightShared) {
    EXPECT_EQ(rightHolder, "data:") << "a shared right operand was changed";
  }
}

// Traced: with the only reference to the left, the left is appended to whatever the right is. With
// the left shared, the right is reused only if it has 64 bytes of room in front; with 0 bytes, or
// with both operands held elsewhere, the sum gets a new buffer.
INSTANTIATE_TEST_SUITE_P(
    Strings, Concatenation,
    ::testing::Values(AddCase{"OnlyReferenceToLeft", false, false, 0, AddCase::Left},
                      AddCase{"OnlyReferenceToLeftRightHeldElsewhere", false, true, 64, AddCase::Left},
                      AddCase{"OnlyReferenceToRightWithRoomInFront", true, false, 64, AddCase::Right},
                      AddCase{"OnlyReferenceToRightWithoutRoom", true, false, 0, AddCase::New},
                      AddCase{"BothHeldElsewhere", true, true, 64, AddCase::New}),
    [](const auto& info) { return std::string(info.param.what); });

// original has two references, so its buffer cannot grow; the sum is a new string and original
// keeps its three bytes.
TEST_F(Strings, AddingToASharedStringLeavesItUnchanged) {
  String original("abc");
  String holder = original;
  String sum = original + String("def");
  EXPECT_EQ(sum, "abcdef");
  EXPECT_EQ(original, "abc");
  EXPECT_EQ(original.size(), 3u);
  EXPECT_TRUE(holder.sharesBytesWith(original));
  EXPECT_FALSE(sum.sharesBytesWith(original));
}

// Each step moves text into the sum, so text holds the only reference and every piece is appended
// in place.
TEST_F(Strings, BuildingALongTextFromManyPiecesKeepsOneBuffer) {
  String text;
  text = String("<");
  rt::StringData* buffer = text.get();
  std::string expected = "<";
  // Pieces cycle through 2, 2 and 3 bytes: 3334 + 3333 + 3333 pieces make 6668 + 6666 + 9999
  // bytes, 23334 with the leading "<".
  for (int i = 0; i < 10000; ++i) {
    const char* piece = (i % 3 == 0) ? "ab" : (i % 3 == 1) ? "\xC3\xA9" : "xyz";
    text = std::move(text) + String(piece);
    expected += piece;
  }
  EXPECT_EQ(text.get(), buffer) << "every piece was appended to the same string";
  EXPECT_EQ(text.view(), expected);
}

TEST_F(Strings, AppendingAcrossTheLargeBufferSizesKeepsEveryByte) {
  // Grows a string from an ordinary buffer past the size where buffers become memory
  // mappings, and then grows the mapping: no byte may be lost or moved out of order.
  auto pattern = [](size_t n, unsigned seed) {
    std::string s(n, '\0');
    // Byte i is (i * 131 + seed) & 0xFF, so a byte lost or moved out of order does not match by
    // chance.
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + seed) & 0xFF);
    return s;
  };
  // 3u << 20 is 3 MiB, the starting size.
  std::string expected = pattern(3u << 20, 1);
  String text = String::fromBytes(expected.data(), expected.size(), rt::Encoding::None);
  rt::StringData* buffer = text.get();
  for (unsigned round = 0; round < 3; ++round) {
    // Pieces of 2097152, 2097169 and 2097186 bytes: the odd sizes avoid ending on a round
    // boundary, and the text reaches 9437235 bytes after the third round.
    std::string piece = pattern((2u << 20) + 17 * round, 7 + round);
    text = std::move(text) + String::fromBytes(piece.data(), piece.size(), rt::Encoding::None);
    expected += piece;
    ASSERT_EQ(text.size(), expected.size());
    // ASSERT stops at the first round that goes wrong, so the message names that round.
    ASSERT_EQ(std::memcmp(text.data(), expected.data(), expected.size()), 0) << "after round " << round;
  }
  // The same StringData holds the text after all three rounds.
  EXPECT_EQ(text.get(), buffer);
}

// One case of Left: the input bytes and their encoding, how many characters to take, and the bytes
// expected back.
struct LeftCase {
  const char* what;
  std::string text;
  rt::Encoding encoding;
  int32_t count;
  std::string expected;
};

class LeftOf : public Balanced, public ::testing::WithParamInterface<LeftCase> {};

// Left counts characters in UTF-8 text and bytes when the encoding is None.
TEST_P(LeftOf, CountsCharactersNotBytes) {
  const LeftCase& c = GetParam();
  String s = String::fromBytes(c.text.data(), c.text.size(), c.encoding);
  String left = rt::Left(s, c.count);
  EXPECT_EQ(left.view(), c.expected);
}

// Concatenates n copies of s; n of 0 gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Traced: "CutSequenceCountsAsOne" starts with E6 97, the first two bytes of a three-byte
// character; Left counts them as one character, so two characters are E6 97 and "a". A count of 0
// or below gives "", and a count past the end gives the whole text.
INSTANTIATE_TEST_SUITE_P(
    Strings, LeftOf,
    ::testing::Values(LeftCase{"Ascii", "<img src", rt::Encoding::UTF8, 4, "<img"},
                      LeftCase{"TwoByteCharacters", "h\xC3\xA9llo", rt::Encoding::UTF8, 2, "h\xC3\xA9"},
                      LeftCase{"ThreeByteCharacters", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", rt::Encoding::UTF8, 2,
                               "\xE6\x97\xA5\xE6\x9C\xAC"},
                      LeftCase{"FourByteCharacter",
                               "a\xF0\x9F\x98\x80"
                               "b",
                               rt::Encoding::UTF8, 2, "a\xF0\x9F\x98\x80"},
                      LeftCase{"Zero", "abc", rt::Encoding::UTF8, 0, ""},
                      LeftCase{"Negative", "abc", rt::Encoding::UTF8, -1, ""},
                      LeftCase{"MoreThanThereIs", "abc", rt::Encoding::UTF8, 500, "abc"},
                      LeftCase{"CutSequenceCountsAsOne",
                               "\xE6\x97"
                               "ab",
                               rt::Encoding::UTF8, 2,
                               "\xE6\x97"
                               "a"},
                      LeftCase{"BytesWithoutEncodingCountBytes", "\xC3\xA9\xC3\xA9", rt::Encoding::None, 3,
                               "\xC3\xA9\xC3"},
                      // The preview shows the first 500 characters: check both sides of that boundary with
                      // characters of two bytes, so that counting bytes would give half.
                      LeftCase{"Exactly500", repeat("\xC3\xA9", 500), rt::Encoding::UTF8, 500, repeat("\xC3\xA9", 500)},
                      LeftCase{"501To500", repeat("\xC3\xA9", 501), rt::Encoding::UTF8, 500, repeat("\xC3\xA9", 500)},
                      LeftCase{"499Of500", repeat("\xC3\xA9", 499), rt::Encoding::UTF8, 500, repeat("\xC3\xA9", 499)},
                      LeftCase{"AsciiPast500", repeat("A", 1200), rt::Encoding::UTF8, 500, repeat("A", 500)}),
    [](const auto& info) { return std::string(info.param.what); });

// "h\xC3\xA9llo" is six bytes and five characters; the same two bytes read with Encoding::None
// count as two.
TEST_F(Strings, CharacterCountCountsUtf8Characters) {
  EXPECT_EQ(rt::CharacterCount(String("h\xC3\xA9llo")), 5u);
  EXPECT_EQ(rt::CharacterCount(String("a\xF0\x9F\x98\x80"
                                      "b")),
            3u);
  // 700 three-byte characters, 2100 bytes, count as 700.
  EXPECT_EQ(rt::CharacterCount(String(repeat("\xE6\x97\xA5", 700))), 700u);
  const char bytes[] = "\xC3\xA9";
  EXPECT_EQ(rt::CharacterCount(String::fromBytes(bytes, 2, rt::Encoding::None)), 2u);
}

// Chr encodes a code point as UTF-8: 1 byte for 34, 2 for 0xE9, 3 for 0x65E5 and 4 for 0x1F600,
// and each counts as one character.
TEST_F(Strings, ChrMakesOneCharacterInUtf8) {
  EXPECT_EQ(rt::Chr(34), "\"");  // the quote around an attribute value
  EXPECT_EQ(rt::Chr(34).size(), 1u);
  EXPECT_EQ(rt::Chr(0xE9), "\xC3\xA9");
  EXPECT_EQ(rt::Chr(0x65E5), "\xE6\x97\xA5");
  EXPECT_EQ(rt::Chr(0x1F600), "\xF0\x9F\x98\x80");
  EXPECT_EQ(rt::CharacterCount(rt::Chr(0x1F600)), 1u);
}

// ==== class tables ====

using ClassTables = Balanced;

// Asks for one more member, event and property than Shape has and for one class attribute; the
// inherited records are copied first and the extra slot is left at the end.
TEST_F(ClassTables, ANewClassHoldsItsSuperClassRecordsFirst) {
  rt::Class* super = Shape::Lookup();
  // Static, so the class is made once even if the test runs again.
  static rt::Class* sub = rt::RuntimeNewClass(super, super->members.size() + 1, 0, super->events.size() + 1, 0,
                                              super->properties.size() + 1, 1);
  EXPECT_EQ(sub->super, super);
  ASSERT_EQ(sub->members.size(), super->members.size() + 1);
  ASSERT_EQ(sub->events.size(), super->events.size() + 1);
  ASSERT_EQ(sub->properties.size(), super->properties.size() + 1);
  for (size_t i = 0; i < super->members.size(); ++i) EXPECT_EQ(sub->members[i].name, super->members[i].name);
  EXPECT_EQ(sub->members[0].name, "Describe");
  EXPECT_EQ(sub->members[1].name, "Scaled");
  // The extra slot has an empty name until the class fills it in.
  EXPECT_TRUE(sub->members.back().name.empty()) << "the room for the class's own member is empty";
  EXPECT_EQ(sub->events[0].name, "Changed");
  EXPECT_EQ(sub->properties[0].name, "Sides");
  EXPECT_EQ(sub->classAttributes.size(), 1u);
  // The native part comes from the super class, so an instance can be made at once.
  EXPECT_EQ(sub->instanceSize, super->instanceSize);
  EXPECT_EQ(sub->construct, super->construct);
  // A lower-case name finds the inherited record at index 0.
  EXPECT_EQ(rt::RuntimeFindProperty(sub, "sides"), &sub->properties[0]);
}

// A call through a slot uses the receiver's class table, so Square's override gives 4 while its
// inherited Scaled gives 4 * 3 = 12.
TEST_F(ClassTables, CallVirtualGoesThroughTheTableOfVirtualOperations) {
  auto shape = rt::NewObject<Shape>(Shape::Lookup());
  auto square = rt::NewObject<Square>(Square::Lookup());
  EXPECT_EQ(rt::CallVirtual(shape.get(), kDescribe), 1);
  EXPECT_EQ(rt::CallVirtual(square.get(), kDescribe), 4) << "the override replaced the inherited slot";
  square->sides = 4;
  EXPECT_EQ(rt::CallVirtual(square.get(), kScaled, 3), 12) << "the inherited slot is kept";
  // Table entries carry their operation's name as well as its code.
  EXPECT_EQ(Square::Lookup()->vtable[0].name, "Describe");

  // A class made at run time calls whatever its table holds now.
  rt::Class* cls = patchedClass();
  auto patched = rt::NewObject<Shape>(cls);
  // Writing into a table entry changes what the next call through that slot runs, with no rebuild
  // of the class.
  cls->vtable[0].code = rt::code(&shapeDescribe);
  EXPECT_EQ(rt::CallVirtual(patched.get(), kDescribe), 1);
  cls->vtable[0].code = rt::code(&squareDescribe);
  EXPECT_EQ(rt::CallVirtual(patched.get(), kDescribe), 4);
}

// A nil receiver raises NilObjectException; a class without the slot raises RuntimeException whose
// message names the class.
TEST_F(ClassTables, CallVirtualRaisesForNilAndForASlotTheClassDoesNotHave) {
  Ref<rt::Object> e = raisedBy([] { rt::CallVirtual(nullptr, kDescribe); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cls(), rt::NilObjectException::Lookup());

  auto stranger = rt::NewObject<Stranger>(Stranger::Lookup());
  e = raisedBy([&] { rt::CallVirtual(stranger.get(), kDescribe); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cls(), rt::RuntimeException::Lookup());
  EXPECT_NE(messageOf(e).find("Stranger"), std::string::npos) << messageOf(e);
}

// Each case states whether the cast is accepted; a refused cast gives nil without raising, and nil
// itself is refused.
TEST_F(ClassTables, CheckCastAcceptsTheClassAndItsSubclassesOnly) {
  auto shape = rt::NewObject<Shape>(Shape::Lookup());
  auto square = rt::NewObject<Square>(Square::Lookup());
  auto stranger = rt::NewObject<Stranger>(Stranger::Lookup());
  struct Case {
    const char* what;
    rt::Object* object;
    rt::Class* cls;
    bool accepted;
  } cases[] = {
      {"same class", shape.get(), Shape::Lookup(), true},
      {"subclass as its super class", square.get(), Shape::Lookup(), true},
      {"anything as Object", stranger.get(), rt::ObjectClass(), true},
      {"super class as a subclass", shape.get(), Square::Lookup(), false},
      {"unrelated class", stranger.get(), Shape::Lookup(), false},
      {"nil", nullptr, Shape::Lookup(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Counts before the cast, so the reference the cast hands out can be told apart from the ones
    // already held.
    uint32_t refs = c.object ? c.object->refCount() : 0;
    {
      Ref<rt::Object> cast = rt::CheckCast<rt::Object>(c.object, c.cls);
      EXPECT_EQ(cast.get(), c.accepted ? c.object : nullptr);
      if (c.accepted) {
        EXPECT_EQ(c.object->refCount(), refs + 1) << "a cast hands out a new reference";
      }
    }
    if (c.object) {
      // Once the cast's Ref is gone the count is back where it was, whether or not the cast was
      // accepted.
      EXPECT_EQ(c.object->refCount(), refs);
    }
  }
}

// Names match whole and in any letter case: "Side", "Sidesx" and "" find nothing.
TEST_F(ClassTables, FindPropertyIgnoresLetterCaseAndPrefersTheClassOwnDeclaration) {
  for (const char* name : {"Sides", "sides", "SIDES", "sIdEs"}) {
    const rt::PropertyRecord* p = rt::RuntimeFindProperty(Square::Lookup(), name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(p->name, "Sides");
  }
  EXPECT_EQ(rt::RuntimeFindProperty(Square::Lookup(), "Side"), nullptr);
  EXPECT_EQ(rt::RuntimeFindProperty(Square::Lookup(), "Sidesx"), nullptr);
  EXPECT_EQ(rt::RuntimeFindProperty(Square::Lookup(), ""), nullptr);

  const rt::PropertyRecord* own = rt::RuntimeFindProperty(redeclaringClass(), "sides");
  ASSERT_NE(own, nullptr);
  // redeclaringClass's own "SIDES" record, of type "s", is found instead of Shape's "Sides", of
  // type "i4".
  EXPECT_EQ(own->type, "s") << "the class's own declaration hides the inherited one";
}

// Each case checks which exit routines run when the last reference goes, and in which order.
TEST_F(ClassTables, ExitRoutinesRunOnDestructionMostDerivedFirstAndEachOnce) {
  struct Case {
    rt::Class* cls;
    std::vector<std::string> expected;
  } cases[] = {
      {Outer::Lookup(), {"Outer"}},
      {Heir::Lookup(), {"Outer"}},  // inherited, not run twice
      {Inner::Lookup(), {"Inner", "Outer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls->name.str());
    gExits.clear();
    {
      auto o = rt::NewObject<rt::Object>(c.cls);
      // A second reference, so releasing o alone does not destroy the object; destruction waits
      // for extra.
      auto extra = o;
      EXPECT_TRUE(gExits.empty()) << "nothing runs while a reference is left";
    }
    EXPECT_EQ(gExits, c.expected);
  }
}

// The Ref inside exitHoldingSelf retains and releases the object during its own destruction; the
// count shows the routine ran exactly once.
TEST_F(ClassTables, AnExitRoutineMayHoldItsObjectWhileItRuns) {
  // Every routine holds its receiver while it runs; an exit routine is no exception, and its
  // release must not start the destruction over again.
  gKeeperExits = 0;
  { auto o = rt::NewObject<rt::Object>(Keeper::Lookup()); }
  EXPECT_EQ(gKeeperExits, 1);
}

// ==== exceptions ====

using Exceptions = Balanced;

// The thrown rt::Raised carries the exception object itself, and its what() is the object's
// DescribeException text.
TEST_F(Exceptions, RaisingThrowsTheExceptionObjectItself) {
  auto e = rt::NewException(rt::NilObjectException::Lookup(), "gone");
  rt::Object* raw = e.get();
  try {
    rt::RuntimeRaiseException(Ref<rt::Object>(e));
    FAIL() << "nothing was raised";
  } catch (const rt::Raised& r) {
    EXPECT_EQ(r.object().get(), raw);
    EXPECT_EQ(std::string(r.what()), rt::DescribeException(raw));
  }
  // After the catch only e holds the object again.
  EXPECT_EQ(raw->refCount(), 1u) << "the carrier let go of the object";
}

// Each helper makes an object of its own class: RuntimeException with the message, IOException
// with the error number and file name, and NilObjectException.
TEST_F(Exceptions, RaiseHelpersMakeTheirClassesWithTheirDetails) {
  Ref<rt::Object> e = raisedBy([] { rt::RaiseRuntimeException("The picture could not be read."); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cls(), rt::RuntimeException::Lookup());
  EXPECT_EQ(messageOf(e), "The picture could not be read.");

  e = raisedBy([] { rt::RaiseIOException(EACCES, "/tmp/photo.png"); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cls(), rt::IOException::Lookup());
  // IOException is a subclass of RuntimeException, so a handler for the latter also catches it.
  EXPECT_TRUE(rt::RuntimeIsA(e.get(), rt::RuntimeException::Lookup()));
  auto* io = static_cast<rt::IOException*>(e.get());
  EXPECT_EQ(io->errorNumber, EACCES);
  EXPECT_EQ(io->fileName, "/tmp/photo.png");

  e = raisedBy([] { rt::RaiseNilObjectException(); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cls(), rt::NilObjectException::Lookup());
}

// The text names the class; for an IOException it adds "Error number N", the strerror text and the
// file name, and a plain RuntimeException has no "Error number".
TEST_F(Exceptions, DescribeNamesTheClassAndForAnIOExceptionTheErrorAndTheFile) {
  auto io = rt::NewException(rt::IOException::Lookup(), String(), ENOENT);
  io->fileName = String("/home/user/Pictures/photo one.png");
  std::string text = rt::DescribeException(io.get());
  EXPECT_NE(text.find("IOException"), std::string::npos) << text;
  EXPECT_NE(text.find("Error number " + std::to_string(ENOENT)), std::string::npos) << text;
  EXPECT_NE(text.find(std::strerror(ENOENT)), std::string::npos) << text;
  EXPECT_NE(text.find("/home/user/Pictures/photo one.png"), std::string::npos) << text;

  auto plain = rt::NewException(rt::RuntimeException::Lookup(), "The page could not be written.");
  text = rt::DescribeException(plain.get());
  EXPECT_NE(text.find("RuntimeException"), std::string::npos) << text;
  EXPECT_NE(text.find("The page could not be written."), std::string::npos) << text;
  EXPECT_EQ(text.find("Error number"), std::string::npos) << text;

  auto nil = rt::NewException(rt::NilObjectException::Lookup());
  EXPECT_NE(rt::DescribeException(nil.get()).find("NilObjectException"), std::string::npos);
  // Even nil gets a description that is not empty.
  EXPECT_FALSE(rt::DescribeException(nullptr).empty());
}

// ==== delegates ====

int32_t sidesPlus(rt::Object* self, int32_t n) { return static_cast<Shape*>(self)->sides + n; }
// Plain routine without a receiver, for a delegate without target.
int32_t twice(int32_t n) { return 2 * n; }

using Delegates = Balanced;

// A weak delegate does not retain its target: with sides 3, invoking with 2 gives 5, and once the
// shape is released the invoker raises NilObjectException.
TEST_F(Delegates, AWeakTargetThatHasGoneMakesTheInvokerRaiseNilObjectException) {
  auto shape = rt::NewObject<Shape>(Shape::Lookup());
  shape->sides = 3;
  auto d = rt::CreateDelegate(rt::code(&rt::DelegateIMInvoke<int32_t, int32_t>), rt::code(&sidesPlus), shape.get(),
                              String("( Integer ) As Integer"), rt::kDelegateWeak);
  EXPECT_EQ(shape->refCount(), 1u) << "a weak delegate does not keep its target";
  EXPECT_EQ((rt::DelegateIMInvoke<int32_t, int32_t>(d.get(), 2)), 5);

  shape = nullptr;
  EXPECT_FALSE(d->target());
  Ref<rt::Object> e = raisedBy([&] { rt::DelegateIMInvoke<int32_t, int32_t>(d.get(), 2); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cls(), rt::NilObjectException::Lookup());
}

// A strong delegate keeps its target: with sides 6, invoking with 1 gives 7, and the target goes
// only when the delegate does.
TEST_F(Delegates, AStrongTargetLivesAsLongAsTheDelegate) {
  auto shape = rt::NewObject<Shape>(Shape::Lookup());
  shape->sides = 6;
  rt::WeakRef watch(shape.get());
  auto d = rt::CreateDelegate(rt::code(&rt::DelegateIMInvoke<int32_t, int32_t>), rt::code(&sidesPlus), shape.get(),
                              String("( Integer ) As Integer"), rt::kDelegateStrong);
  shape = nullptr;
  EXPECT_TRUE(watch.lock()) << "the delegate keeps its target alive";
  EXPECT_EQ((rt::DelegateIMInvoke<int32_t, int32_t>(d.get(), 1)), 7);
  d = nullptr;
  EXPECT_FALSE(watch.lock()) << "releasing the delegate releases its target";
}

// Without a target the invoker calls the code with the argument alone: twice(21) gives 42; a nil
// delegate raises NilObjectException.
TEST_F(Delegates, ADelegateWithoutTargetCallsItsCodeAsItIs) {
  auto d = rt::CreateDelegate(rt::code(&rt::DelegateInvoke<int32_t, int32_t>), rt::code(&twice), nullptr,
                              String("( Integer ) As Integer"), rt::kDelegateStrong);
  EXPECT_FALSE(d->hasTarget());
  EXPECT_EQ((rt::DelegateInvoke<int32_t, int32_t>(d.get(), 21)), 42);
  Ref<rt::Object> e = raisedBy([] { rt::DelegateInvoke<int32_t, int32_t>(nullptr, 1); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cls(), rt::NilObjectException::Lookup());
}

// ==== plug-in entry points ====

int32_t entryPlusOne(int32_t n) { return n + 1; }

using PluginEntries = Balanced;

// Lookup matches the whole declaration exactly, letter case included: a shorter name or the same
// text in lower case finds nothing.
TEST_F(PluginEntries, LookupFindsWhatWasRegisteredAndNilForAnythingElse) {
  rt::RuntimeRegisterPluginEntrypoint("CoreTest.PlusOne(n As Integer) As Integer", rt::code(&entryPlusOne));
  EXPECT_EQ(rt::RuntimeLookupPluginEntrypoint(String("CoreTest.PlusOne(n As Integer) As Integer")),
            rt::code(&entryPlusOne));
  EXPECT_EQ(rt::RuntimeLookupPluginEntrypoint(String("CoreTest.PlusOne")), nullptr) << "the whole declaration counts";
  EXPECT_EQ(rt::RuntimeLookupPluginEntrypoint(String("coretest.plusone(n as integer) as integer")), nullptr);
  EXPECT_EQ(rt::RuntimeLookupPluginEntrypoint(String("BevelButton.Caption.Get")), nullptr);
  EXPECT_EQ(rt::RuntimeLookupPluginEntrypoint(String()), nullptr);
}

// A row holding code is called with the arguments; a nil row raises RuntimeException whose message
// names the entry.
TEST_F(PluginEntries, CallingARowCallsTheEntryAndANilRowRaisesNamingTheEntry) {
  rt::Code row = rt::code(&entryPlusOne);
  EXPECT_EQ(rt::CallPluginEntry<int32_t(int32_t)>(row, "CoreTest.PlusOne", 41), 42);

  Ref<rt::Object> e = raisedBy([] { rt::CallPluginEntry<int32_t(int32_t)>(nullptr, "Placard.Value.Get", 1); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cls(), rt::RuntimeException::Lookup());
  EXPECT_NE(messageOf(e).find("Placard.Value.Get"), std::string::npos) << messageOf(e);
}

// ==== the mass property setter ====

// Pieces of a design record, written the way the records are: name, one blank, value.
std::string be32(uint32_t v) { return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)}; }
// A four-byte big-endian length, then the bytes: "x" becomes 00 00 00 01 78.
std::string sValue(const std::string& bytes) { return be32(uint32_t(bytes.size())) + bytes; }
// Big-endian, the same as a length: -1 becomes FF FF FF FF and 640 becomes 00 00 02 80.
std::string i4Value(int32_t v) { return be32(uint32_t(v)); }
// One byte; the setter accepts only 0 and 1.
std::string bValue(unsigned char v) { return std::string(1, char(v)); }
// Three bytes, red, green and blue in that order.
std::string cValue(uint8_t r, uint8_t g, uint8_t b) { return {char(r), char(g), char(b)}; }
// No separator follows the value, so the next entry's name starts right after it.
std::string entry(const std::string& name, const std::string& value) { return name + ' ' + value; }
// Encoding::None keeps zero bytes and any other byte as data.
String record(const std::string& bytes) { return String::fromBytes(bytes.data(), bytes.size(), rt::Encoding::None); }

// Mirrors Gadget's settable fields with the same defaults, so a test can compare a whole state at
// once.
struct GadgetState {
  std::string title;
  int32_t width = 7;
  int32_t kind = 7;
  rt::Color color{1, 2, 3};
  bool visible = false;
  // The defaulted equality and operator<< let EXPECT_EQ compare states and print both in a
  // failure.
  friend bool operator==(const GadgetState&, const GadgetState&) = default;
  friend std::ostream& operator<<(std::ostream& os, const GadgetState& s) {
    return os << "{title " << ::testing::PrintToString(s.title) << ", width " << s.width << ", kind " << s.kind
              << ", color " << int(s.color.red) << "/" << int(s.color.green) << "/" << int(s.color.blue) << ", visible "
              << s.visible << "}";
  }
};

// Caption is left out: no record can set it.
GadgetState stateOf(const Gadget& g) { return {g.title.str(), g.width, g.kind, g.color, g.visible}; }

// Starts from the defaults and applies only the change a case names.
GadgetState with(std::function<void(GadgetState&)> change) {
  GadgetState s;
  change(s);
  return s;
}

struct RecordCase {
  const char* what;
  std::string bytes;
  GadgetState expected;
};

class GoodRecords : public Balanced, public ::testing::WithParamInterface<RecordCase> {};

// Applies the record to a new Gadget and compares every settable field with the expected state.
TEST_P(GoodRecords, AreAppliedWhole) {
  const RecordCase& c = GetParam();
  auto gadget = rt::NewObject<Gadget>(Gadget::Lookup());
  rt::SetProperties(gadget.get(), record(c.bytes));
  EXPECT_EQ(stateOf(*gadget), c.expected);
}

// 300 letters cycling a to z: the length, 00 00 01 2C, needs more than one byte.
const std::string kLongTitle = [] {
  std::string s;
  for (int i = 0; i < 300; ++i) s += char('a' + i % 26);
  return s;
}();

// Traced: "BooleanFalse" sets Visible to 1 and then to 0, so the later entry wins and the state is
// the default. In "LongerThan255Bytes" the 300-byte title is followed by Visible and Kind, and 256
// as 00 00 01 00 has a zero byte inside it.
INSTANTIATE_TEST_SUITE_P(
    SetProperties, GoodRecords,
    ::testing::Values(
        RecordCase{"Empty", "", GadgetState{}},
        RecordCase{"StringWithBlanksAndZeroBytes", entry("Title", sValue(std::string("a b\0c ", 6))),
                   with([](auto& s) { s.title = std::string("a b\0c ", 6); })},
        RecordCase{"EmptyString", entry("Title", sValue("")), GadgetState{}},
        RecordCase{"Utf8String", entry("Title", sValue("Bild f\xC3\xBCr die Seite")),
                   with([](auto& s) { s.title = "Bild f\xC3\xBCr die Seite"; })},
        // The value's bytes are 00 20 00 20: a zero byte and a blank inside a number.
        RecordCase{"Int32WithZeroAndBlankBytes", entry("Width", i4Value(0x00200020)),
                   with([](auto& s) { s.width = 0x00200020; })},
        RecordCase{"Int32Smallest", entry("Width", i4Value(-2147483647 - 1)),
                   with([](auto& s) { s.width = -2147483647 - 1; })},
        RecordCase{"Int32MinusOne", entry("Width", i4Value(-1)), with([](auto& s) { s.width = -1; })},
        RecordCase{"EnumTypeReadAsInt32", entry("Kind", i4Value(3)), with([](auto& s) { s.kind = 3; })},
        RecordCase{"Color", entry("BackColor", cValue(0x20, 0x00, 0xFF)), with([](auto& s) {
                     s.color = {0x20, 0x00, 0xFF};
                   })},
        RecordCase{"BooleanTrue", entry("Visible", bValue(1)), with([](auto& s) { s.visible = true; })},
        RecordCase{"BooleanFalse", entry("Visible", bValue(1)) + entry("Visible", bValue(0)), GadgetState{}},
        RecordCase{"NamesInAnyLetterCase",
                   entry("tItLe", sValue("x")) + entry("WIDTH", i4Value(5)) + entry("backcolor", cValue(9, 8, 7)),
                   with([](auto& s) {
                     s.title = "x";
                     s.width = 5;
                     s.color = {9, 8, 7};
                   })},
        RecordCase{"LongerThan255Bytes",
                   entry("Width", i4Value(640)) + entry("Title", sValue(kLongTitle)) + entry("Visible", bValue(1)) +
                       entry("Kind", i4Value(256)),
                   with([](auto& s) {
                     s.width = 640;
                     s.title = kLongTitle;
                     s.visible = true;
                     s.kind = 256;
                   })}),
    [](const auto& info) { return std::string(info.param.what); });

// A record the setter must refuse, named for the test.
struct DamagedCase {
  const char* what;
  std::string bytes;
};

class DamagedRecords : public Balanced, public ::testing::WithParamInterface<DamagedCase> {};

// Each damaged record raises RuntimeException, and its message names the class, Gadget.
TEST_P(DamagedRecords, RaiseRuntimeException) {
  const DamagedCase& c = GetParam();
  auto gadget = rt::NewObject<Gadget>(Gadget::Lookup());
  Ref<rt::Object> e = raisedBy([&] { rt::SetProperties(gadget.get(), record(c.bytes)); });
  ASSERT_TRUE(e) << "a damaged record was accepted";
  EXPECT_EQ(e->cls(), rt::RuntimeException::Lookup());
  EXPECT_NE(messageOf(e).find("Gadget"), std::string::npos) << messageOf(e);
}

// Traced: "StringRunsPastTheEnd" gives a length of 10 with 3 bytes left; "LengthNearFourGigabytes"
// gives 0xFFFFFFFF with 3 bytes left. Unknown names, a boolean byte of 2, a name with no blank
// after it, and a property without setter are refused as well.
INSTANTIATE_TEST_SUITE_P(
    SetProperties, DamagedRecords,
    ::testing::Values(DamagedCase{"StringRunsPastTheEnd", entry("Title", be32(10) + "abc")},
                      DamagedCase{"StringLengthCut", entry("Title", std::string("\0\0", 2))},
                      DamagedCase{"Int32RunsPastTheEnd", entry("Width", std::string("\0\x20", 2))},
                      DamagedCase{"ColorRunsPastTheEnd", entry("BackColor", cValue(1, 2, 3).substr(0, 2))},
                      DamagedCase{"BooleanMissing", entry("Visible", "")},
                      DamagedCase{"LengthNearFourGigabytes", entry("Title", be32(0xFFFFFFFFu) + "abc")},
                      DamagedCase{"UnknownName", entry("Height", i4Value(1))},
                      DamagedCase{"UnknownNameAfterAGoodEntry", entry("Width", i4Value(1)) + entry("Colour", "")},
                      DamagedCase{"BooleanByteTwo", entry("Visible", bValue(2))},
                      DamagedCase{"NameWithoutValue", "Visible"},
                      DamagedCase{"PropertyWithoutSetter", entry("Caption", sValue("x"))}),
    [](const auto& info) { return std::string(info.param.what); });

using MassPropertySetter = Balanced;

// A nil target raises NilObjectException rather than the RuntimeException a damaged record gives.
TEST_F(MassPropertySetter, OnNilRaisesNilObjectException) {
  Ref<rt::Object> e = raisedBy([] { rt::SetProperties(nullptr, record(entry("Width", i4Value(1)))); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cls(), rt::NilObjectException::Lookup());
}

}  // namespace
