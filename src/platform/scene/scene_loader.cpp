// Scene and template files: object trees read whole, or refused whole with one message.
//
// Reading happens in two passes: first every object and component is made (staged: not live, no
// callbacks), then every field is read, so references may point anywhere in the file. Only when
// everything has been read does the tree go live.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/core/app.h"
#include "platform/web/json.h"

namespace sk::platform {

namespace {
// stageObject refuses a key that is not listed here, so a new object setting needs an entry here
// as well as code that reads it.
const std::unordered_set<std::string> kObjectKeys = {"name",  "tag",        "layer",    "active",
                                                     "position", "rotation", "scale", "components",
                                                     "children", "survivesSceneLoad"};
const std::unordered_set<std::string> kComponentKeys = {"type", "enabled", "fields"};

// Leaves out untouched when the file cannot be opened. Binary mode keeps the bytes as they are,
// line ends included.
bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}
}  // namespace

// Builds the trees of one file. A scene goes through stage, readFields and take; a template
// through stage, publishTemplates and readFields. The JSON document passed to stage must outlive
// the last readFields, because the pending list points into it.
class SceneBuilder final : public LoadContext {
 public:
  SceneBuilder(App& app, std::string file, bool templates) : app_(app), file_(std::move(file)), templates_(templates) {}
  // Covers the early returns of the callers: a tree that was neither taken nor published is freed
  // here along with its slots.
  ~SceneBuilder() override { discard(); }

  // Pass 1 for one file's object list (a scene) or one object (a template).
  bool stage(const Json& doc) {
    if (templates_) {
      if (!doc.is_object()) return fail("", "", "a template file holds one object");
      Object* root = stageObject(doc, nullptr, "");
      if (!root) return false;
      // On a name clash the new tree stays in staged_ and goes with the builder; the template
      // loaded earlier is kept.
      if (app_.templateNamed(root->name()) && app_.templateNamed(root->name()) != root)
        return fail(root->name(), "name", "a template of this name already exists");
      roots_.push_back(root);
      return true;
    }
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
      return fail("", "objects", "a scene file is an object with a list \"objects\"");
    // A misspelt top-level key refuses the file instead of being ignored. "name" is let through
    // here and read later by loadSceneFile.
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "objects" && it.key() != "name") return fail("", it.key(), "unknown key");
    for (const Json& o : doc["objects"]) {
      Object* root = stageObject(o, nullptr, "");
      if (!root) return false;
      roots_.push_back(root);
    }
    return true;
  }

  // Pass 2: every field of every staged component.
  bool readFields() {
    // The pending list is left as it is, so this can run again on the same builder;
    // loadTemplateFolder relies on that to check references anew.
    for (Pending& p : pending_) {
      // Must be set before the fields are read, since resolveInTemplate starts its paths at this
      // root.
      currentRoot_ = p.object->root();
      // A component without "fields" keeps the values its class gives it.
      if (!p.fields) continue;
      if (!p.fields->is_object()) return fail(p.object->path(), p.cls->name + ".fields", "expected an object");
      for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
        const FieldInfo* f = p.cls->field(it.key());
        const std::string where = p.cls->name + "." + it.key();
        if (!f) return fail(p.object->path(), where, "unknown field");
        std::string err;
        // The builder passes itself as the load context, so a field that holds an object reference
        // can come back to resolveObject.
        if (!f->read(p.component, it.value(), *this, err)) return fail(p.object->path(), where, err);
      }
    }
    return true;
  }

  // Accepts null for no object, a path within the same file, or {"template": "Car", "path":
  // "Body/Wheel"} for a template or a part of it. The error text has no file or field name;
  // readFields adds those through fail.
  bool resolveObject(const Json& v, ObjectRef& out, std::string& error) override {
    if (v.is_null()) {
      out = ObjectRef();
      return true;
    }
    if (v.is_string()) {
      const std::string path = v.get<std::string>();
      Object* o = templates_ ? resolveInTemplate(path) : resolveInScene(path);
      if (!o) {
        error = "reference \"" + path + "\" leads nowhere";
        return false;
      }
      out = ObjectRef(o);
      return true;
    }
    if (v.is_object() && v.contains("template") && v["template"].is_string()) {
      const std::string name = v["template"].get<std::string>();
      // Finds templates the app already owns, which is why template files are published before
      // their fields are read.
      Object* t = app_.templateNamed(name);
      if (!t) {
        error = "no template named \"" + name + "\"";
        return false;
      }
      if (v.contains("path")) {
        if (!v["path"].is_string()) {
          error = "\"path\" must be a string";
          return false;
        }
        const std::string p = v["path"].get<std::string>();
        // A missing or empty "path" means the template's root.
        Object* inner = p.empty() ? t : t->find(p);
        if (!inner) {
          error = "template \"" + name + "\" has no part \"" + p + "\"";
          return false;
        }
        t = inner;
      }
      out = ObjectRef(t);
      return true;
    }
    error = "expected a path, {\"template\": name} or null, got " + jsonTypeName(v);
    return false;
  }

  const ClassInfo* findClass(const std::string& name) const override { return app_.classes().find(name); }

  // Hands the staged trees over (pre-order); the builder forgets them.
  std::vector<std::unique_ptr<Object>> take() {
    // Once the list is handed over, the destructor finds nothing to free, and roots_ and pending_
    // no longer own what they point to in any way. The clear() is there because a moved-from
    // vector has no promised content.
    std::vector<std::unique_ptr<Object>> out = std::move(staged_);
    staged_.clear();
    return out;
  }
  // Template trees stay owned by the app from the start, so that files may refer to one another.
  void publishTemplates() {
    // Moving the owning pointers does not move the objects, so roots_ and pending_ stay valid for
    // the readFields that follows. From here on the destructor no longer frees these trees; a
    // later refusal has to go through dropTemplate.
    for (auto& o : staged_) {
      o->template_ = true;
      app_.templates_.push_back(std::move(o));
    }
    staged_.clear();
  }

  const std::string& error() const { return error_; }
  const std::vector<Object*>& roots() const { return roots_; }

 private:
  // One component waiting for pass 2. Nothing here is owned, and fields is null when the file
  // gives none.
  struct Pending {
    Object* object;
    Component* component;
    const ClassInfo* cls;
    const Json* fields;
  };

  // Keeps the first message and always returns false, so callers can return its result directly. A
  // bad layer on a child reads "car.json: Car/Wheel: layer: expected an integer 0 … 31".
  bool fail(const std::string& path, const std::string& field, const std::string& message) {
    if (error_.empty()) {
      error_ = file_ + ": " + (path.empty() ? "(file)" : path);
      if (!field.empty()) error_ += ": " + field;
      error_ += ": " + message;
    }
    return false;
  }

  // Makes one object and then its children, so a parent comes before its children in staged_. On
  // failure it returns nullptr and leaves the half-built tree in staged_ for discard. Callers that
  // need a pointer use the comma operator to turn fail's false into nullptr.
  Object* stageObject(const Json& desc, Object* parent, const std::string& parentPath) {
    if (!desc.is_object()) return fail(parentPath, "", "an object must be a JSON object"), nullptr;
    if (!desc.contains("name") || !desc["name"].is_string())
      return fail(parentPath, "name", "every object needs a name"), nullptr;
    const std::string name = desc["name"].get<std::string>();
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    for (auto it = desc.begin(); it != desc.end(); ++it)
      if (!kObjectKeys.count(it.key())) return fail(path, it.key(), "unknown key"), nullptr;

    Object& o = app_.newObject(name);
    // Ownership is taken before the first check that can fail, so a refused object is still found
    // and freed.
    staged_.emplace_back(&o);
    o.staged_ = true;
    o.template_ = templates_;
    // Parent and child links are plain pointers; staged_ owns every node in one flat list. The
    // link is made before readSettings, which looks at the parent.
    if (parent) {
      o.parent_ = parent;
      parent->children_.push_back(&o);
    }
    if (!readSettings(o, desc, path) || !readPlacement(o, desc, path)) return nullptr;
    if (desc.contains("components") && !stageComponents(o, desc["components"], path)) return nullptr;
    if (desc.contains("children")) {
      const Json& list = desc["children"];
      if (!list.is_array()) return fail(path, "children", "expected a list"), nullptr;
      for (const Json& ch : list)
        if (!stageObject(ch, &o, path)) return nullptr;
    }
    return &o;
  }

  // Tag, layer, active and survivesSceneLoad.
  bool readSettings(Object& o, const Json& desc, const std::string& path) {
    if (desc.contains("tag")) {
      if (!desc["tag"].is_string()) return fail(path, "tag", "expected a string");
      o.tag_ = desc["tag"].get<std::string>();
    }
    if (desc.contains("layer")) {
      int layer = 0;
      std::string err;
      // The upper bound is 31 because Camera::cullingMask has one bit per layer.
      if (!Codec<int>::read(desc["layer"], layer, *this, err) || layer < 0 || layer > 31)
        return fail(path, "layer", "expected an integer 0 … 31");
      o.layer_ = layer;
    }
    if (desc.contains("active")) {
      if (!desc["active"].is_boolean()) return fail(path, "active", "expected true or false");
      o.active_ = desc["active"].get<bool>();
    }
    if (desc.contains("survivesSceneLoad")) {
      if (!desc["survivesSceneLoad"].is_boolean()) return fail(path, "survivesSceneLoad", "expected true or false");
      // Only a root can survive; on a child the setting is dropped without an error. loadSceneFile
      // asks the root alone, so children share its fate.
      o.survives_ = desc["survivesSceneLoad"].get<bool>() && !o.parent_;
    }
    return true;
  }

  // Position, rotation (Euler degrees) and scale, local to the parent.
  bool readPlacement(Object& o, const Json& desc, const std::string& path) {
    // A key that is absent leaves the object's own default for that part of the placement.
    std::string err;
    Vec3 v;
    if (desc.contains("position")) {
      if (!Codec<Vec3>::read(desc["position"], v, *this, err)) return fail(path, "position", err);
      o.localPosition_ = v;
    }
    if (desc.contains("rotation")) {
      if (!Codec<Vec3>::read(desc["rotation"], v, *this, err)) return fail(path, "rotation", err);
      // Files hold angles, while objects keep a quaternion.
      o.localRotation_ = quatFromEuler(v);
    }
    if (desc.contains("scale")) {
      if (!Codec<Vec3>::read(desc["scale"], v, *this, err)) return fail(path, "scale", err);
      o.localScale_ = v;
    }
    return true;
  }

  // Makes each listed component; its fields are read in pass 2.
  bool stageComponents(Object& o, const Json& list, const std::string& path) {
    if (!list.is_array()) return fail(path, "components", "expected a list");
    for (const Json& c : list) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        return fail(path, "components", "each component needs a \"type\"");
      const std::string type = c["type"].get<std::string>();
      const ClassInfo* cls = app_.classes().find(type);
      if (!cls) return fail(path, type, "unknown component");
      // Keys are checked before the component is made, so a refusal here has nothing to undo for
      // it.
      for (auto it = c.begin(); it != c.end(); ++it)
        if (!kComponentKeys.count(it.key())) return fail(path, type + "." + it.key(), "unknown key");
      std::unique_ptr<Component> comp = cls->create();
      comp->internal_.cls = cls;
      if (c.contains("enabled")) {
        if (!c["enabled"].is_boolean()) return fail(path, type + ".enabled", "expected true or false");
        comp->setEnabled(c["enabled"].get<bool>());
      }
      // The reference is taken before the move; the component itself stays at the same address
      // when its owner changes.
      Component& ref = *comp;
      o.components_.push_back(std::move(comp));
      app_.attachComponent(o, ref);  // staged: takes a slot, no callbacks
      // The address of the "fields" value is stored, not a copy, which ties this entry to the life
      // of the document.
      pending_.push_back({&o, &ref, cls, c.contains("fields") ? &c["fields"] : nullptr});
    }
    return true;
  }

  // For "Car/Wheel" the first part picks the roots named "Car" and the rest is looked up below
  // them. With several roots of that name, the first in file order that has a "Wheel" wins.
  // Objects outside this file, such as survivors of the old scene, cannot be reached.
  Object* resolveInScene(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (Object* r : roots_) {
      if (r->name() != first) continue;
      if (slash == std::string::npos) return r;
      if (Object* f = r->find(path.substr(slash + 1))) return f;
    }
    return nullptr;
  }
  // Paths start below the root, so the root's own name is not part of them; an empty path or "."
  // means the root itself.
  Object* resolveInTemplate(const std::string& path) const {
    if (!currentRoot_) return nullptr;
    if (path.empty() || path == ".") return currentRoot_;
    return currentRoot_->find(path);
  }

  // Frees whatever is still staged, without callbacks.
  void discard() {
    // Slots are released while the objects still exist, since their indices are read from them;
    // the memory goes with clear(). After take or publishTemplates the list is empty and this does
    // nothing.
    for (auto& o : staged_) {
      for (auto& c : o->components_) app_.slots_.release(c->slot_.index);
      app_.slots_.release(o->slot_.index);
    }
    staged_.clear();
  }

  App& app_;
  std::string file_;
  bool templates_;
  std::vector<std::unique_ptr<Object>> staged_;
  std::vector<Object*> roots_;
  std::vector<Pending> pending_;
  Object* currentRoot_ = nullptr;
  std::string error_;
  friend class App;
};

// --- scenes ---

void App::readBuildList() {
  const std::string path = assetDir_ + "/build.json";
  std::ifstream in(path);
  // A missing build list is no error: the app then has no scenes by index.
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  JsonResult parsed = parseJson(text.str());
  // Valid JSON of the wrong kind is turned into a failure here, so one branch below reports both
  // cases.
  if (parsed && !parsed.value.is_object()) parsed.error = "expected an object with \"scenes\" and \"start\"";
  if (!parsed) {
    log_.write(path + ": " + parsed.error + "; no scenes by build index");
    return;
  }
  const Json& doc = parsed.value;
  // Entries that are not strings are skipped and take no index: ["a", 3, "b"] puts "b" at index 1.
  if (doc.contains("scenes") && doc["scenes"].is_array())
    for (auto& s : doc["scenes"])
      if (s.is_string()) buildList_.push_back(s.get<std::string>());
  // Without a "start" the first listed scene is used; with neither, startScene_ keeps its value.
  if (doc.contains("start") && doc["start"].is_string())
    startScene_ = doc["start"].get<std::string>();
  else if (!buildList_.empty())
    startScene_ = buildList_.front();
}

// "track" becomes scenes/track.json under the asset folder, while a name that already ends in
// ".json" is used as a path unchanged.
std::string App::scenePath(const std::string& name) const {
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) return name;
  return assetDir_ + "/scenes/" + name + ".json";
}

// Only notes the request; changeScene does the loading. A later request replaces an earlier one,
// and true says that the file exists, not that it can be read as a scene.
bool App::loadScene(const std::string& name) {
  std::error_code ec;  // a name too long for the file system, a link loop: no such scene either
  if (!std::filesystem::is_regular_file(scenePath(name), ec)) {
    log_.write("unknown scene \"" + name + "\"");
    return false;
  }
  pendingScene_ = name;
  return true;
}

bool App::loadScene(int buildIndex) {
  if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= buildList_.size()) {
    log_.write("no scene at build index " + std::to_string(buildIndex));
    return false;
  }
  return loadScene(buildList_[static_cast<std::size_t>(buildIndex)]);
}

// Compares with the name the scene took on loading, which is the file's own "name" when it has
// one. A name listed twice gives the lower index; −1 means no match.
int App::sceneBuildIndex() const {
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == sceneName_) return static_cast<int>(i);
  return -1;
}

void App::changeScene() {
  if (!pendingScene_) return;
  const std::string name = *pendingScene_;
  // Cleared before loading, so a request made while the new scene comes alive is kept for the next
  // call instead of being wiped.
  pendingScene_.reset();
  const std::string err = loadSceneFile(scenePath(name));
  if (!err.empty()) log_.write(err);
}

// Returns an empty string on success. Each refusal happens before the old scene is touched, so
// after a failure that scene simply goes on.
std::string App::loadSceneFile(const std::string& path) {
  std::string text;
  if (!readFile(path, text)) return path + ": cannot be read";
  JsonResult parsed = parseJson(text);
  if (!parsed) return path + ": " + parsed.error;
  const Json& doc = parsed.value;
  SceneBuilder b(*this, path, false);
  if (!b.stage(doc) || !b.readFields()) return b.error();

  // The old scene goes (survivors stay), then the new one comes alive.
  std::vector<Object*> old;
  // The topmost parent decides for its whole tree, so a tree is removed or kept as one.
  for (auto& o : objects_) {
    const Object* r = o.get();
    while (r->parent_) r = r->parent_;
    if (!r->survives_) old.push_back(o.get());
  }
  removeBatch(std::move(old));
  // Queued removals whose objects have just gone are taken out; those of survivors stay queued.
  removals_.erase(std::remove_if(removals_.begin(), removals_.end(), [](Object* o) { return !o->live_; }),
                  removals_.end());
  // The file name without its extension serves as the scene's name unless the document gives one:
  // scenes/track.json becomes "track".
  std::string name = std::filesystem::path(path).stem().string();
  if (doc.contains("name") && doc["name"].is_string()) name = doc["name"].get<std::string>();
  sceneName_ = name;
  sceneStart_ = gameClock_;
  // Time left over from the old scene must not count towards the new scene's first physics step.
  physicsAccumulator_ = 0;
  std::vector<std::unique_ptr<Object>> tree = b.take();
  makeLive(tree, true);
  return {};
}

// --- templates ---

void App::dropTemplate(Object* root) {
  // templates_ holds every node of a tree, not just its root, so the whole subtree is collected
  // before anything is freed.
  std::vector<Object*> nodes;
  auto walk = [&](auto& self, Object* o) -> void {
    nodes.push_back(o);
    for (Object* c : o->children_) self(self, c);
  };
  walk(walk, root);
  // The slots go first, while the nodes can still be asked for their indices; the erase below
  // destroys them.
  for (Object* o : nodes) {
    for (auto& c : o->components_) slots_.release(c->slot_.index);
    slots_.release(o->slot_.index);
  }
  std::unordered_set<Object*> gone(nodes.begin(), nodes.end());
  templates_.erase(std::remove_if(templates_.begin(), templates_.end(), [&](auto& t) { return gone.count(t.get()) > 0; }),
                   templates_.end());
}

std::string App::loadTemplateFile(const std::string& path) {
  std::string text;
  if (!readFile(path, text)) return path + ": cannot be read";
  JsonResult parsed = parseJson(text);
  if (!parsed) return path + ": " + parsed.error;
  const Json& doc = parsed.value;
  SceneBuilder b(*this, path, true);
  if (!b.stage(doc)) return b.error();
  // Published before its fields are read, so that a template can also refer to itself by name.
  b.publishTemplates();
  if (!b.readFields()) {
    // Refused whole: take the published tree back out.
    const std::string err = b.error();
    for (Object* root : b.roots()) dropTemplate(root);
    return err;
  }
  return {};
}

// Returns one message for each thing that went wrong; an empty list means nothing was refused.
// Files that are in order stay loaded when others fail.
std::vector<std::string> App::loadTemplateFolder(const std::string& folder) {
  std::vector<std::string> files;
  std::vector<std::string> errors;
  // A folder that cannot be listed, or a link loop inside it, is told and skipped, never thrown.
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    if (it->is_regular_file(fileEc) && it->path().extension() == ".json") files.push_back(it->path().string());
    if (fileEc && it->path().extension() == ".json") errors.push_back(it->path().string() + ": cannot be read (" + fileEc.message() + ")");
  }
  // Tells of a failure to open the folder as well as one met while stepping through it; the files
  // found up to then are still loaded.
  if (ec) errors.push_back(folder + ": cannot be listed (" + ec.message() + ")");
  // Directory order is not defined. Sorting makes the outcome repeatable: of two files with the
  // same template name, the one first in path order is kept.
  std::sort(files.begin(), files.end());
  // Stage every file first so that templates may refer to each other in any order.
  std::vector<std::shared_ptr<Json>> docs;
  std::vector<std::unique_ptr<SceneBuilder>> builders;
  for (const std::string& f : files) {
    std::string text;
    if (!readFile(f, text)) {
      errors.push_back(f + ": cannot be read");
      continue;
    }
    JsonResult parsed = parseJson(text);
    if (!parsed) {
      errors.push_back(f + ": " + parsed.error);
      continue;
    }
    auto b = std::make_unique<SceneBuilder>(*this, f, true);
    // The document is moved to its lasting place before staging, because the builder keeps
    // pointers into it.
    auto docHolder = std::make_shared<Json>(std::move(parsed.value));
    if (!b->stage(*docHolder)) {
      errors.push_back(b->error());
      continue;
    }
    b->publishTemplates();
    docs.push_back(docHolder);  // fields are read from it in the second pass
    builders.push_back(std::move(b));
  }
  // A refused template takes every template that refers to it along, whichever file comes first:
  // the fields of the others are read again until no more are refused.
  for (bool refusedOne = true; refusedOne;) {
    // Say A refers to B, and B to a template that does not exist. The first round passes A and
    // drops B, the second finds B gone and drops A, and the third refuses nothing and ends the
    // loop. Another round follows only when a builder was removed, so the loop must end.
    refusedOne = false;
    for (auto b = builders.begin(); b != builders.end();) {
      if ((*b)->readFields()) {
        ++b;
        continue;
      }
      errors.push_back((*b)->error());
      // The builder is erased right after its trees, as its pending list would otherwise point to
      // freed components in the next round.
      for (Object* root : (*b)->roots()) dropTemplate(root);
      b = builders.erase(b);
      refusedOne = true;
    }
  }
  return errors;
}

}  // namespace sk::platform
