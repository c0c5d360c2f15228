#include "persistence/objects/FNode.h"

#include "core/CmClassRecord.h"
#include "core/CmTextComparisons.h"
#include "core/CmTranslation.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNameIndex.h"
#include "persistence/attributes/FAttributes.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

CM_REGISTER_CLASS(FNode, 0);

namespace fnode_detail {

const int32 kChildStep = 5;
const int32 kLastNumber = 99999999;

// Equal in the default case mode; a name without text equals the empty text.
bool sameName(const CmCString& a, const char* b)
{
    if (!b || !*b)
        return a.isEmpty();
    return !a.isEmpty() && a.compare(b, kCaseDefault) == 0;
}

const int32 kCandidateSize = 1024;

// "text n" into the candidate; true when it was cut to the candidate's size.
bool numbered(char (&candidate)[kCandidateSize], const char* text, int32 n)
{
    return std::snprintf(candidate, sizeof candidate, "%s %d", text, int(n)) >= int(sizeof candidate);
}

// The form under which names compare equal (sameName): ASCII letters folded unless the default case mode
// is case-sensitive.
std::string keyOf(const char* text)
{
    return isCaseSensitive(kCaseDefault) ? std::string(text ? text : "") : CmNameIndex::keyOf(text);
}

// The children of a node being restored, by identity and by name, so that each child the stored list adds
// is checked and named without walking the others. Children are only added while it stands, so a number
// found taken stays taken and each name's numbering goes on where it ended.
class ChildIndex
{
public:
    explicit ChildIndex(const FNode& node)
    {
        for (int32 i = 0; i < node.countChildren(); ++i)
            add(node.getChild(i));
    }
    bool holds(const FNode* node) const { return nodes.count(node) != 0; }
    // A child has a name equal to the text.
    bool hasName(const char* text) const { return names.count(keyOf(text)) != 0; }
    void add(const FNode* node)
    {
        nodes.insert(node);
        names.insert(keyOf(node->getName().getText()));
    }
    // The name a node named `text` takes among the children, as setParent gives it: its own when no child
    // has it, else the first free numbered form; null when it keeps its own.
    const char* uniqueName(const char* text, char (&candidate)[kCandidateSize])
    {
        const std::string key = keyOf(text);
        if (!names.count(key))
            return nullptr;
        int32& next = nextNumber.emplace(key, 2).first->second;
        for (; next < kLastNumber; ++next) {
            const bool cut = numbered(candidate, text, next);
            if (!names.count(keyOf(candidate)))
                return candidate;
            if (cut)
                return nullptr;
        }
        return nullptr;
    }

private:
    std::set<const FNode*> nodes;
    std::set<std::string> names;
    std::map<std::string, int32> nextNumber;
};

// A node's children by name and by identity, kept beside its child list by every change of the list and
// of a held child's name.
class ChildNames
{
public:
    CmNameIndex byName;
    std::unordered_set<const FNode*> held;
};

} // namespace fnode_detail

namespace fnd = fnode_detail;

FNode::FNode() : parent(nullptr), children(nullptr) {}

FNode::FNode(const char* text, FNode* parentNode) : parent(parentNode), children(nullptr) { setName(text); }

FNode::FNode(const FNode& other) : CmObject(other), name(other.name), parent(other.parent), children(nullptr) {}

FNode::~FNode()
{
    removeAllChildren();
    if (children)
        children->release();
}

void FNode::indexChild(FNode* child, int32 index)
{
    if (!childNames)
        childNames.reset(new fnd::ChildNames);
    childNames->held.insert(child);
    const char* text = child->name.getText();
    if (index == children->getCount() - 1 || !childNames->byName.find(text))
        childNames->byName.append(text, child);
    else
        reindexName(text);
}

void FNode::reindexName(const char* text)
{
    if (const CmNameIndex::Entries* same = childNames->byName.find(text)) {
        const CmNameIndex::Entries filed(*same);
        for (CmObject* object : filed)
            childNames->byName.remove(text, object);
    }
    const std::string key = CmNameIndex::keyOf(text);
    for (int32 i = 0; i < countChildren(); ++i) {
        FNode* child = getChild(i);
        if (childNames->held.count(child) && CmNameIndex::keyOf(child->name.getText()) == key)
            childNames->byName.append(text, child);
    }
}

bool FNode::makeChildren()
{
    if (!children) {
        children = new CmArray(fnd::kChildStep, fnd::kChildStep);
        children->setOwnership(0);
    }
    return children != nullptr;
}

// ---- names ----

bool FNode::hasSameName(const FNode* node) const { return node && fnd::sameName(name, node->getName().getText()); }

const CmCString& FNode::getName() const { return name; }

void FNode::setName(const char* text)
{
    // A node its parent holds is filed again under the name it ends with.
    fnd::ChildNames* filed = parent && parent->childNames && parent->childNames->held.count(this)
                                 ? parent->childNames.get()
                                 : nullptr;
    const CmCString before(name);
    if (!text) {
        name = "";
    } else if (!parent) {
        if (*text)
            name = text;
    } else {
        FNode* holder = parent->findChildExact(text);
        if (!holder || holder == this) {
            name = text;
        } else {
            char candidate[fnd::kCandidateSize];
            for (int32 n = 2; n < fnd::kLastNumber; ++n) {
                const bool cut = fnd::numbered(candidate, text, n);
                FNode* other = parent->findChildExact(candidate);
                if (other == this)
                    break;
                if (!other) {
                    name = candidate;
                    break;
                }
                if (cut)
                    break; // every later candidate is cut to this same text
            }
        }
    }
    if (filed && std::strcmp(before.getText(), name.getText()) != 0) {
        filed->byName.remove(before.getText(), this);
        if (filed->byName.find(name.getText()))
            parent->reindexName(name.getText());
        else
            filed->byName.append(name.getText(), this);
    }
}

bool FNode::getPath(CmCString& out, const FNode* ancestor) const
{
    if (!parent || this == ancestor) {
        out = "";
        return true;
    }
    parent->getPath(out, ancestor);
    if (out.isEmpty()) {
        out = name;
    } else {
        out.append('\\');
        out.append(name.getText());
    }
    return true;
}

// ---- children ----

FNode* FNode::getParent() const { return parent; }

int32 FNode::countChildren() const { return children ? children->getCount() : 0; }

const CmContainer* FNode::getChildList() const { return children; }

FNode* FNode::getChild(int32 index) const
{
    return children && index >= 0 && index < children->getCount() ? static_cast<FNode*>(children->at(index))
                                                                   : nullptr;
}

// Through the name index: the first child of the name in child order, as a walk over them would find.
FNode* FNode::findChildExact(const char* text) const
{
    const CmNameIndex::Entries* same = childNames ? childNames->byName.find(text ? text : "") : nullptr;
    if (!same)
        return nullptr;
    for (CmObject* object : *same) {
        auto child = static_cast<FNode*>(object);
        cmCountTextComparison();
        if (fnd::sameName(child->getName(), text))
            return child;
    }
    return nullptr;
}

FNode* FNode::findChild(const char* text) const
{
    if (FNode* child = findChildExact(text))
        return child;
    const char* key = CmTranslation::findKey(text);
    return key ? findChildExact(key) : nullptr;
}

FNode* FNode::findByPath(const char* path, bool selfForEmpty) const
{
    if (!path || !*path)
        return selfForEmpty ? const_cast<FNode*>(this) : nullptr;
    const FNode* node = this;
    const char* rest = path;
    for (;;) {
        const char* separator = std::strchr(rest, '\\');
        if (!separator)
            return node->findChild(rest);
        CmCString segment;
        segment.assign(rest, int32(separator - rest));
        node = node->findChild(segment.getText());
        if (!node)
            return nullptr;
        rest = separator + 1;
        if (!*rest)
            return nullptr; // a trailing backslash names nothing
    }
}

bool FNode::isSelfOrAncestor(const FNode* node) const
{
    for (const FNode* p = this; p; p = p->parent)
        if (p == node)
            return true;
    return false;
}

void FNode::setParent(FNode* node)
{
    parent = node;
    if (parent && parent->findChildExact(name.getText())) {
        CmCString current(name);
        setName(current.getText());
    }
}

bool FNode::addChild(FNode* node)
{
    if (!node || isSelfOrAncestor(node) || !makeChildren())
        return false;
    if (childNames && childNames->held.count(node))
        return true;
    node->setParent(this);
    if (!children->add(node))
        return false;
    indexChild(node, children->getCount() - 1);
    return true;
}

bool FNode::insertChild(FNode* node, int32 index)
{
    if (!makeChildren())
        return false;
    if (index < 0)
        index = children->getCount();
    if (!node || index > children->getCount() || isSelfOrAncestor(node))
        return false;
    node->setParent(this);
    if (!children->insertAt(index, node))
        return false;
    indexChild(node, index);
    return true;
}

bool FNode::removeChild(FNode* node)
{
    if (!node || !children)
        return false;
    node->parent = nullptr;
    if (!children->remove(node))
        return false;
    // The same node may stand in the list more than once (inserted again): it stays filed while it does.
    if (childNames && children->findIdentical(node) < 0) {
        childNames->held.erase(node);
        while (childNames->byName.remove(node->name.getText(), node)) {
        }
    }
    return true;
}

int32 FNode::indexOfChild(const FNode* node) const
{
    for (int32 i = 0; i < countChildren(); ++i)
        if (getChild(i)->isEqual(node))
            return i;
    return -1;
}

void FNode::removeAllChildren()
{
    while (countChildren() > 0) {
        int32 last = children->getCount() - 1;
        FNode* child = static_cast<FNode*>(children->at(last));
        children->removeAt(last);
        child->parent = nullptr;
        child->decRef();
    }
    childNames.reset();
}

int32 FNode::getIndex() const { return parent ? parent->indexOfChild(this) : -1; }

void FNode::collectNodes(CmContainer& container, bool recursive, bool includeSelf)
{
    if (includeSelf)
        container.add(this);
    for (int32 i = 0; i < countChildren(); ++i) {
        FNode* child = getChild(i);
        if (recursive)
            child->collectNodes(container, true, false);
        container.add(child);
    }
}

// One pass: the children of one name (in the default case mode) in child order; the first keeps it and
// each later one takes the name setName gives its name trimmed to letters, as a comparison of every pair
// renamed them, first name first. A new name is free among the children and the name a child leaves stays
// with the first of its name, so the names only grow and each name's numbering goes on where it ended.
bool FNode::makeChildNamesUnique()
{
    const int32 count = countChildren();
    std::vector<std::string> keys(size_t(count > 0 ? count : 0));
    std::unordered_map<std::string, std::vector<FNode*>> named;
    for (int32 i = 0; i < count; ++i) {
        keys[size_t(i)] = fnd::keyOf(getChild(i)->getName().getText());
        named[keys[size_t(i)]].push_back(getChild(i));
    }
    if (named.size() == size_t(count))
        return true;
    fnd::ChildIndex index(*this);
    char candidate[fnd::kCandidateSize];
    for (int32 i = 0; i < count; ++i) {
        const std::vector<FNode*>& same = named[keys[size_t(i)]];
        if (same.size() < 2 || same.front() != getChild(i))
            continue;
        for (size_t later = 1; later < same.size(); ++later) {
            CmCString base(same[later]->getName());
            base.trimToAlnum(true);
            // Its own base when no child has it, else the first free numbered form; none when cut short.
            const char* unique = index.hasName(base.getText()) ? index.uniqueName(base.getText(), candidate)
                                                              : base.getText();
            if (!unique)
                continue;
            same[later]->setName(unique);
            index.add(same[later]);
        }
    }
    return false;
}

// ---- attributes ----

bool FNode::storeAttributes(FAttributes& attributes)
{
    attributes.setString("IDString", name, false);
    for (int32 i = 0; i < countChildren(); ++i)
        attributes.addToObjectList("Children", getChild(i), false);
    return true;
}

bool FNode::restoreAttributes(FAttributes& attributes)
{
    fnd::ChildIndex held(*this);
    char candidate[fnd::kCandidateSize];
    while (CmObject* object = attributes.getNextListObject("Children", "FNode")) {
        FNode* child = static_cast<FNode*>(object);
        // A child listed twice stays once; a child that is this node or above it would close a cycle.
        if (held.holds(child) || isSelfOrAncestor(child) || !makeChildren()) {
            child->decRef();
            continue;
        }
        // As addChild: the parent first, then the name made unique among the children.
        child->parent = this;
        if (const char* unique = held.uniqueName(child->name.getText(), candidate))
            child->name = unique;
        if (!children->add(child)) {
            child->decRef();
            continue;
        }
        held.add(child);
        indexChild(child, children->getCount() - 1);
    }
    CmCString stored;
    if (attributes.getString("IDString", stored))
        setName(stored.getText());
    return true;
}
