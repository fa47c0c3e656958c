// Per-class tables of fields and actions.
//
// Each component class declares its fields and actions once, in a static `reflect` function:
//
//   static void reflect(Reflect<Spinner>& r) {
//     r.field("speed", &Spinner::speed);
//     r.action("Reverse", &Spinner::Reverse);
//   }
//
// The same table serves scene files (fields by name), dumps, timed actions, messages and button
// bindings. Names are resolved to ids once; hot code compares ids.
#pragma once

#include <cassert>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/value.h"

namespace sk::platform {

using Json = nlohmann::json;

// Context of reading one field from a file.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Resolves a reference: "Path/To/Object" (a scene path, or inside a template relative to its
  // root), or {"template": "Name", "path": "Child"}. null is the empty reference.
  virtual bool resolveObject(const Json& v, ObjectRef& out, std::string& error) = 0;
  virtual const class ClassInfo* findClass(const std::string& name) const = 0;
};

// Maps references into a copy's own parts.
class RemapContext {
 public:
  virtual ~RemapContext() = default;
  virtual Object* mapObject(Object* o) const = 0;
  virtual Component* mapComponent(Component* c) const = 0;
};

// Writes references for dumps.
std::string describeObject(const Object* o);

// --- field codecs ---------------------------------------------------------------------------------
//
// A codec reads one field type from a file and writes it to a dump. The templates below reach the
// document only through the functions declared here, so that a component header never parses the
// JSON library; the codecs of plain types are defined in reflect.cpp.

template <class T, class = void>
struct Codec;

template <class R>
concept Record = requires(R& r) { R::reflect; } && !std::is_base_of_v<Component, R>;

std::string jsonTypeName(const Json& v);
Json floatToJson(float f);
// The few document operations the codec templates use.
bool jsonIsArray(const Json& v);
bool jsonIsObject(const Json& v);
const std::string* jsonString(const Json& v);  // nullptr unless a string
std::size_t jsonSize(const Json& v);
const Json& jsonAt(const Json& v, std::size_t i);
// Stops at the first member for which `visit` returns false, and returns false then.
bool jsonForEachMember(const Json& v, const std::function<bool(const std::string&, const Json&)>& visit);
void jsonSetArray(Json& out);
Json& jsonAppend(Json& array);
void jsonSetObject(Json& out);
Json& jsonMember(Json& object, const std::string& key);
void jsonSetString(Json& out, const std::string& text);
void jsonSetObjectRef(Json& out, const Object* o);  // its path, or null

template <>
struct Codec<int> {
  static bool read(const Json& v, int& out, LoadContext&, std::string& err);
  static void write(int v, Json& out);
};

template <>
struct Codec<float> {
  static bool read(const Json& v, float& out, LoadContext&, std::string& err);
  static void write(float v, Json& out);
};

template <>
struct Codec<bool> {
  static bool read(const Json& v, bool& out, LoadContext&, std::string& err);
  static void write(bool v, Json& out);
};

template <>
struct Codec<std::string> {
  static bool read(const Json& v, std::string& out, LoadContext&, std::string& err);
  static void write(const std::string& v, Json& out);
};

template <int N>
struct VecCodec {
  using V = glm::vec<N, float, glm::defaultp>;
  static bool read(const Json& v, V& out, LoadContext&, std::string& err);
  static void write(const V& v, Json& out);
};
extern template struct VecCodec<2>;
extern template struct VecCodec<3>;
extern template struct VecCodec<4>;
template <>
struct Codec<Vec2> : VecCodec<2> {};
template <>
struct Codec<Vec3> : VecCodec<3> {};
template <>
struct Codec<Vec4> : VecCodec<4> {};

template <>
struct Codec<ObjectRef> {
  static bool read(const Json& v, ObjectRef& out, LoadContext& ctx, std::string& err) {
    return ctx.resolveObject(v, out, err);
  }
  static void write(const ObjectRef& v, Json& out) { jsonSetObjectRef(out, v.get()); }
  static void remap(ObjectRef& v, const RemapContext& ctx) {
    if (Object* o = v.get()) v = ObjectRef(ctx.mapObject(o));
  }
};

// A reference to a component of type C on the object the file names.
template <class C>
struct Codec<Ref<C>> {
  static bool read(const Json& v, Ref<C>& out, LoadContext& ctx, std::string& err) {
    ObjectRef o;
    if (!ctx.resolveObject(v, o, err)) return false;
    if (!o) {
      out = Ref<C>();
      return true;
    }
    C* c = o->template getComponent<C>();
    if (!c) {
      err = "object \"" + o->path() + "\" has no component of the expected type";
      return false;
    }
    out = Ref<C>(c);
    return true;
  }
  static void write(const Ref<C>& v, Json& out) {
    const C* c = v.get();
    jsonSetObjectRef(out, c ? &c->object() : nullptr);
  }
  static void remap(Ref<C>& v, const RemapContext& ctx) {
    if (C* c = v.get()) v = Ref<C>(static_cast<C*>(ctx.mapComponent(c)));
  }
};

template <class E>
struct Codec<std::vector<E>> {
  static bool read(const Json& v, std::vector<E>& out, LoadContext& ctx, std::string& err) {
    if (!jsonIsArray(v)) {
      err = "expected a list, got " + jsonTypeName(v);
      return false;
    }
    std::vector<E> items(jsonSize(v));
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!Codec<E>::read(jsonAt(v, i), items[i], ctx, err)) {
        err = "[" + std::to_string(i) + "]: " + err;
        return false;
      }
    }
    out = std::move(items);
    return true;
  }
  static void write(const std::vector<E>& v, Json& out) {
    jsonSetArray(out);
    for (const E& e : v) Codec<E>::write(e, jsonAppend(out));
  }
  static void remap(std::vector<E>& v, const RemapContext& ctx) {
    if constexpr (requires(E& e) { Codec<E>::remap(e, ctx); })
      for (E& e : v) Codec<E>::remap(e, ctx);
  }
};

// --- the table -----------------------------------------------------------------------------------

struct FieldInfo {
  std::string name;
  std::function<bool(void* self, const Json&, LoadContext&, std::string&)> read;
  std::function<void(const void* self, Json& out)> write;
  std::function<void(void* self, const RemapContext&)> remap;  // empty when nothing to remap
};

enum class ArgKind { None, Int, Float, String, Bool };

struct ActionInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Value&)> call;
};

// Converts an argument to what the action takes; a float given to an int rounds half to even.
int valueToInt(const Value& v);
float valueToFloat(const Value& v);
std::string valueToString(const Value& v);
bool valueToBool(const Value& v);

template <class T>
class Reflect;

// Callbacks a component class may have of its own.
enum ComponentHook : unsigned {
  kHookUpdate = 1,
  kHookLateUpdate = 2,
  kHookTriggerEnter = 4,
  kHookTriggerStay = 8,
  kHookTriggerExit = 16,
  kAllHooks = 31,
};

class ClassInfo {
 public:
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  std::vector<FieldInfo> fields;
  std::vector<ActionInfo> actions;
  // The callbacks the class has of its own (ComponentHook bits): the frame's passes and the
  // contact events skip a component whose class would only run the empty default.
  unsigned hooks = kAllHooks;

  // -1 when the class lacks it.
  int actionId(std::string_view n) const {
    auto it = actionIndex_.find(std::string(n));
    return it == actionIndex_.end() ? -1 : it->second;
  }
  const FieldInfo* field(std::string_view n) const {
    auto it = fieldIndex_.find(std::string(n));
    return it == fieldIndex_.end() ? nullptr : &fields[it->second];
  }
  void index() {
    for (std::size_t i = 0; i < fields.size(); ++i) fieldIndex_[fields[i].name] = static_cast<int>(i);
    for (std::size_t i = 0; i < actions.size(); ++i) actionIndex_[actions[i].name] = static_cast<int>(i);
  }

 private:
  std::unordered_map<std::string, int> fieldIndex_;
  std::unordered_map<std::string, int> actionIndex_;
};

template <class Arg>
constexpr ArgKind argKindOf() {
  using A = std::remove_cvref_t<Arg>;
  if constexpr (std::is_same_v<A, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<A, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<A, std::string>) return ArgKind::String;
  else if constexpr (std::is_same_v<A, bool>) return ArgKind::Bool;
  else static_assert(sizeof(A) == 0, "actions take int, float, string or bool");
}

template <class Arg>
std::remove_cvref_t<Arg> convertArg(const Value& v) {
  using A = std::remove_cvref_t<Arg>;
  if constexpr (std::is_same_v<A, int>) return valueToInt(v);
  else if constexpr (std::is_same_v<A, float>) return valueToFloat(v);
  else if constexpr (std::is_same_v<A, std::string>) return valueToString(v);
  else return valueToBool(v);
}

// Builder handed to a class's `reflect`; also used for records (plain structs with fields).
template <class T>
class Reflect {
 public:
  explicit Reflect(ClassInfo& info) : info_(info) {}

  // The member may come from a base class of T.
  template <class F, class B>
    requires std::is_base_of_v<B, T> || std::is_same_v<B, T>
  Reflect& field(std::string name, F B::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](void* self, const Json& v, LoadContext& ctx, std::string& err) {
      return Codec<F>::read(v, static_cast<T*>(self)->*member, ctx, err);
    };
    f.write = [member](const void* self, Json& out) { Codec<F>::write(static_cast<const T*>(self)->*member, out); };
    if constexpr (requires(F& x, const RemapContext& c) { Codec<F>::remap(x, c); }) {
      f.remap = [member](void* self, const RemapContext& ctx) {
        Codec<F>::remap(static_cast<T*>(self)->*member, ctx);
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class R, class B>
    requires std::is_base_of_v<B, T> || std::is_same_v<B, T>
  Reflect& action(std::string name, R (B::*fn)()) {
    ActionInfo a;
    a.name = std::move(name);
    a.call = [fn](Component& c, const Value&) {
      if constexpr (std::is_void_v<R>)
        (static_cast<T&>(c).*fn)();
      else
        finish(c, (static_cast<T&>(c).*fn)());
    };
    info_.actions.push_back(std::move(a));
    return *this;
  }
  template <class R, class Arg, class B>
    requires std::is_base_of_v<B, T> || std::is_same_v<B, T>
  Reflect& action(std::string name, R (B::*fn)(Arg)) {
    ActionInfo a;
    a.name = std::move(name);
    a.arg = argKindOf<Arg>();
    a.call = [fn](Component& c, const Value& v) {
      if constexpr (std::is_void_v<R>)
        (static_cast<T&>(c).*fn)(convertArg<Arg>(v));
      else
        finish(c, (static_cast<T&>(c).*fn)(convertArg<Arg>(v)));
    };
    info_.actions.push_back(std::move(a));
    return *this;
  }

 private:
  // An action that is a routine starts it on its component.
  template <class R>
  static void finish(Component& c, R&& result) {
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, Routine>) c.startRoutine(std::move(result));
  }

  ClassInfo& info_;
};

// Records: plain structs with a `reflect(Reflect<R>&)` read field by field from a JSON object.
template <class R>
struct RecordTable {
  ClassInfo info;
  RecordTable() {
    Reflect<R> r(info);
    R::reflect(r);
    info.index();
  }
};

template <Record R>
struct Codec<R> {
  static const ClassInfo& table() {
    static const RecordTable<R> t;  // immutable description of the type, not state
    return t.info;
  }
  static bool read(const Json& v, R& out, LoadContext& ctx, std::string& err) {
    if (!jsonIsObject(v)) {
      err = "expected an object, got " + jsonTypeName(v);
      return false;
    }
    R r{};
    const bool ok = jsonForEachMember(v, [&](const std::string& key, const Json& value) {
      const FieldInfo* f = table().field(key);
      if (!f) {
        err = "unknown field \"" + key + "\"";
        return false;
      }
      if (!f->read(&r, value, ctx, err)) {
        err = key + ": " + err;
        return false;
      }
      return true;
    });
    if (!ok) return false;
    out = std::move(r);
    return true;
  }
  static void write(const R& r, Json& out) {
    jsonSetObject(out);
    for (const FieldInfo& f : table().fields) f.write(&r, jsonMember(out, f.name));
  }
  static void remap(R& r, const RemapContext& ctx) {
    for (const FieldInfo& f : table().fields)
      if (f.remap) f.remap(&r, ctx);
  }
};

// A button binding as scene files give it: call `action` of the `component` on `target`.
struct Binding {
  ObjectRef target;
  std::string component;
  std::string action;
  Value arg;
};

template <>
struct Codec<Binding> {
  static bool read(const Json& v, Binding& out, LoadContext& ctx, std::string& err);
  static void write(const Binding& b, Json& out);
  static void remap(Binding& b, const RemapContext& ctx) {
    if (Object* o = b.target.get()) b.target = ObjectRef(ctx.mapObject(o));
  }
};

Value valueFromJson(const Json& v);
Json valueToJson(const Value& v);

// Whether T (or a class between it and Component) declares the callback. One declared out of reach
// counts as its own.
template <class T>
constexpr unsigned ownedHooks() {
  using Plain = void (Component::*)();
  using Contact = void (Component::*)(Collider&);
  auto bit = [](bool inherited, ComponentHook hook) { return inherited ? 0u : static_cast<unsigned>(hook); };
  unsigned h = 0;
  if constexpr (requires { &T::onUpdate; })
    h |= bit(std::is_same_v<decltype(&T::onUpdate), Plain>, kHookUpdate);
  else
    h |= kHookUpdate;
  if constexpr (requires { &T::onLateUpdate; })
    h |= bit(std::is_same_v<decltype(&T::onLateUpdate), Plain>, kHookLateUpdate);
  else
    h |= kHookLateUpdate;
  if constexpr (requires { &T::onTriggerEnter; })
    h |= bit(std::is_same_v<decltype(&T::onTriggerEnter), Contact>, kHookTriggerEnter);
  else
    h |= kHookTriggerEnter;
  if constexpr (requires { &T::onTriggerStay; })
    h |= bit(std::is_same_v<decltype(&T::onTriggerStay), Contact>, kHookTriggerStay);
  else
    h |= kHookTriggerStay;
  if constexpr (requires { &T::onTriggerExit; })
    h |= bit(std::is_same_v<decltype(&T::onTriggerExit), Contact>, kHookTriggerExit);
  else
    h |= kHookTriggerExit;
  return h;
}

// All component classes of one app, by name and by type.
class ClassRegistry {
 public:
  template <class T>
  ClassInfo& add(std::string name) {
    auto info = std::make_unique<ClassInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->hooks = ownedHooks<T>();
    info->create = [] { return std::unique_ptr<Component>(new T()); };
    info->clone = [](const Component& c) { return std::unique_ptr<Component>(new T(static_cast<const T&>(c))); };
    if constexpr (requires(Reflect<T>& r) { T::reflect(r); }) {
      Reflect<T> r(*info);
      T::reflect(r);
    }
    info->index();
    ClassInfo& ref = *info;
    assert(!byName_.count(ref.name) && "class registered twice");
    byName_[ref.name] = &ref;
    byType_[ref.type] = &ref;
    classes_.push_back(std::move(info));
    return ref;
  }
  const ClassInfo* find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
  }
  const ClassInfo* find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
  }

 private:
  std::vector<std::unique_ptr<ClassInfo>> classes_;
  std::unordered_map<std::string, ClassInfo*> byName_;
  std::unordered_map<std::type_index, ClassInfo*> byType_;
};

}  // namespace sk::platform
