/*
 * Implements the PDF object classes. Each constructor sets the object's type code, and the base
 * constructor records the object in a fixed ring of registry slots. Containers destroy their
 * subtrees. Dictionaries keep entries in insertion order and add an open-addressed hash index once
 * they grow. Put and PutOwned both store through PutEntry, and every lookup goes through Find,
 * which probes the index when there is one and scans in order otherwise. Dup builds deep copies
 * case by case. Free helpers read numbers, dictionary entries and one-or-many entries so callers
 * need not cast.
 */
#include "Pdf/PdfObj.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

PdfObj* PdfObj::refTable[PDF_REGISTRY_SLOTS];
uint32_t PdfObj::rcnt = 0;

PdfObj::PdfObj() : objNum(0), owned(0), type(PDF_NULL)
{
    // Each new object overwrites whatever pointer its slot held, so the table only ever names the
    // most recent PDF_REGISTRY_SLOTS objects.
    refTable[rcnt] = this;
    slot = rcnt;
    // At slot PDF_REGISTRY_SLOTS - 1 the cursor wraps to 0 instead of running past the table.
    rcnt = (rcnt + 1 >= (uint32_t)PDF_REGISTRY_SLOTS) ? 0 : rcnt + 1;
}

PdfObj::~PdfObj()
{
    // After the cursor wrapped, a newer object may have taken this slot: leave it to that one.
    if (slot < (uint32_t)PDF_REGISTRY_SLOTS && refTable[slot] == this)
        refTable[slot] = nullptr;
}

int PdfObj::Type()
{
    return type;
}

int PdfObj::Length()
{
    // Scalars report 0; strings, arrays and dictionaries override this.
    return 0;
}

PdfNull::PdfNull()
{
    type = PDF_NULL;
}

PdfBool::PdfBool() : value(0)
{
    type = PDF_BOOL;
}

PdfNumber::PdfNumber() : value(0)
{
    type = PDF_NUMBER;
}

PdfReal::PdfReal() : value(0.0)
{
    type = PDF_REAL;
}

PdfString::PdfString() : str(nullptr), len(0)
{
    type = PDF_STRING;
}

PdfString::~PdfString()
{
    // str is null, the inline buffer or a malloc block, and only the last must be freed; free of
    // null does nothing.
    if (str != short_)
        free(str);
}

int PdfString::Assign(const char* bytes, int length)
{
    if (str != short_)
        free(str);
    // Clearing first means a failed allocation below leaves a null string of length 0, not a
    // dangling pointer.
    str = nullptr;
    len = 0;
    // A negative length is taken as an empty string.
    const size_t n = length > 0 ? (size_t)length : 0;
    // With a 24-byte buffer, 23 bytes stay inline with their NUL, and 24 bytes need malloc(25).
    char* to = n < sizeof short_ ? short_ : (char*)malloc(n + 1);
    if (!to)
        return -1;
    if (n)
        memcpy(to, bytes, n);
    to[n] = 0;
    str = to;
    len = (int)n;
    return 0;
}

int PdfString::Length()
{
    return len;
}

PdfName::PdfName() : str(nullptr)
{
    type = PDF_NAME;
}

PdfName::~PdfName()
{
    free(str);
}

PdfKey::PdfKey(const char* text)
{
    // Null text gives a key whose str is null, which Find matches only against entries whose text
    // is also null.
    str = text ? strdup(text) : nullptr;
}

PdfName& PdfName::operator=(PdfName& other)
{
    if (&other == this)
        return *this;
    free(str);
    str = nullptr;
    // If malloc fails, str stays null and the copy becomes a name without text.
    if (other.str) {
        size_t n = strlen(other.str);
        str = (char*)malloc(n + 1);
        if (str)
            memcpy(str, other.str, n + 1);
    }
    return *this;
}

PdfIndirect::PdfIndirect() : refNum(0), refGen(0)
{
    type = PDF_INDIRECT;
}

PdfArray::PdfArray() : growStep(8), count(0), capacity(0), items(nullptr)
{
    type = PDF_ARRAY;
}

PdfArray::~PdfArray()
{
    for (int i = 0; i < count; i++)
        delete items[i];
    free(items);
}

int PdfArray::Length()
{
    return count;
}

// New capacity for a block that is full: doubles after the first block of `growStep`.
// A grow step below 1 would make an empty block that the next store writes past.
static int GrownCapacity(int count, int capacity, int growStep, size_t elem)
{
    // Adding the current capacity doubles the block: with growStep 8 it goes 0, 8, 16, 32.
    long long add = capacity > 0 ? capacity : (growStep > 0 ? growStep : 1);
    long long next = (long long)count + add;
    // Both the int count and the byte size of the new block must be representable.
    if (next > INT_MAX || (unsigned long long)next > SIZE_MAX / elem)
        return -1;
    return (int)next;
}

int PdfArray::Append(PdfObj* item)
{
    if (count >= capacity) {
        int next = GrownCapacity(count, capacity, growStep, sizeof(PdfObj*));
        if (next < 0)
            return -1;
        PdfObj** grown = (PdfObj**)realloc(items, (size_t)next * sizeof(PdfObj*));
        if (!grown)
            return -1;
        items = grown;
        capacity = next;
    }
    items[count++] = item;
    return 0;
}

PdfDict::PdfDict() : count(0), capacity(0), growStep(10), entries(nullptr), index(nullptr), indexMask(0)
{
    type = PDF_DICT;
}

PdfDict::~PdfDict()
{
    for (int i = 0; i < count; i++) {
        if (!entries[i].key)
            continue;
        delete entries[i].key;
        delete entries[i].value;
    }
    free(entries);
    free(index);
}

int PdfDict::Length()
{
    return count;
}

static bool SameName(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    return strcmp(a, b) == 0;
}

static uint32_t KeyHash(const char* text)
{
    // This is 32-bit FNV-1a over the key's bytes, up to its NUL.
    uint32_t h = 2166136261u;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++)
        h = (h ^ *p) * 16777619u;
    return h;
}

static const char* KeyText(const PdfDictEntry& e)
{
    return e.key ? e.key->str : nullptr;
}

// Records entry `pos` in the index; the caller makes sure a free slot exists. A key text that
// is already there keeps its first position.
static void IndexInsert(PdfDict* d, int pos)
{
    const char* text = KeyText(d->entries[pos]);
    if (!text)
        return;  // a key without text is only ever found by the ordered search
    uint32_t i = KeyHash(text) & (uint32_t)d->indexMask;
    // This is linear probing. It ends at a free slot because PutEntry keeps the table no more than
    // half full.
    while (d->index[i] != 0) {
        if (SameName(KeyText(d->entries[d->index[i] - 1]), text))
            return;
        i = (i + 1) & (uint32_t)d->indexMask;
    }
    // Positions are stored plus one so that 0 can mark a free slot.
    d->index[i] = pos + 1;
}

// (Re)builds the index with room for twice the entries it must hold. False when memory runs
// out: the dictionary then goes on without one.
static bool BuildIndex(PdfDict* d, int room)
{
    // The slot count is the smallest power of two that is at least 32 and at least twice `room`.
    // For room 40 it goes 32, 64, 128.
    long long slots = 32;
    while (slots < 2LL * room)
        slots *= 2;
    if (slots > INT_MAX || (unsigned long long)slots > SIZE_MAX / sizeof(int))
        return false;
    int* fresh = (int*)calloc((size_t)slots, sizeof(int));
    if (!fresh)
        return false;
    // The old index is released only once its replacement exists.
    free(d->index);
    d->index = fresh;
    d->indexMask = (int)slots - 1;
    // Entries are reinserted in position order, so a repeated key text keeps its earliest
    // position.
    for (int i = 0; i < d->count; i++)
        IndexInsert(d, i);
    return true;
}

int PdfDict::Find(const char* key)
{
    // A null key never reaches the index, because IndexInsert skips keys without text; it falls
    // through to the ordered scan.
    if (index && key) {
        uint32_t i = KeyHash(key) & (uint32_t)indexMask;
        while (index[i] != 0) {
            if (SameName(KeyText(entries[index[i] - 1]), key))
                return index[i] - 1;
            i = (i + 1) & (uint32_t)indexMask;
        }
        return -1;
    }
    for (int i = 0; i < count; i++)
        if (entries[i].key && SameName(entries[i].key->str, key))
            return i;
    return -1;
}

// Put, telling the caller whether `key` itself was stored.
static int PutEntry(PdfDict* d, PdfName* key, PdfObj* value, bool* keptKey)
{
    *keptKey = false;
    if (!key)
        return -1;
    // The key must be looked up before anything is appended, so that a key text present twice is
    // replaced, not duplicated.
    int at = d->Find(key->str);
    if (at >= 0) {
        // Storing the same value object again must not delete the object being kept.
        if (d->entries[at].value != value)
            delete d->entries[at].value;
        d->entries[at].value = value;
        return 0;
    }
    if (d->count >= d->capacity) {
        int next = GrownCapacity(d->count, d->capacity, d->growStep, sizeof(PdfDictEntry));
        if (next < 0)
            return -1;
        PdfDictEntry* grown = (PdfDictEntry*)realloc(d->entries, (size_t)next * sizeof(PdfDictEntry));
        if (!grown)
            return -1;
        d->entries = grown;
        d->capacity = next;
    }
    int pos = d->count++;
    d->entries[pos].key = key;
    d->entries[pos].value = value;
    *keptKey = true;
    // With 32 slots, the 17th entry makes 34 > 32, so the index is rebuilt for 17 entries at 64
    // slots.
    if (d->index && 2LL * d->count > (long long)d->indexMask + 1) {
        if (!BuildIndex(d, d->count)) {
            free(d->index);  // searched in order from now on
            d->index = nullptr;
        }
    } else if (d->index) {
        IndexInsert(d, pos);
    } else if (d->count >= PDF_DICT_INDEX_FROM) {
        // An index that was dropped after a failure is tried again on each later append. If this
        // build fails, index simply stays null.
        BuildIndex(d, d->count);
    }
    return 0;
}

int PdfDict::Put(PdfName* key, PdfObj* value)
{
    bool kept;
    return PutEntry(this, key, value, &kept);
}

int PdfDict::PutOwned(PdfName* key, PdfObj* value)
{
    bool kept;
    if (PutEntry(this, key, value, &kept) != 0) {
        // Both objects were handed over, so a failed store destroys them rather than returning
        // them.
        delete key;
        delete value;
        return -1;
    }
    // The key was not kept because an existing entry took the value; that entry keeps its own key
    // object.
    if (!kept)
        delete key;
    return 0;
}

PdfDictEntry* PdfDictFindEntry(PdfObj* dict, const char* key)
{
    // The type code is checked before the cast, so any other object yields null.
    if (!dict || dict->Type() != PDF_DICT || !key)
        return nullptr;
    PdfDict* d = static_cast<PdfDict*>(dict);
    int at = d->Find(key);
    return at >= 0 ? &d->entries[at] : nullptr;
}

PdfObj* PdfDictLookup(PdfObj* dict, const char* key)
{
    PdfDictEntry* e = PdfDictFindEntry(dict, key);
    return e ? e->value : nullptr;
}

void RemoveObj(PdfObj* obj)
{
    // An object whose owned flag is 0 is left to whoever holds it.
    if (obj && obj->owned)
        delete obj;
}

int PdfRealToInt(double value)
{
    // A NaN has no integer value and maps to 0. The comparisons below clamp infinities: 3e9 gives
    // INT_MAX, and -2.7 truncates to -2.
    if (std::isnan(value))
        return 0;
    if (value >= (double)INT_MAX)
        return INT_MAX;
    if (value <= (double)INT_MIN)
        return INT_MIN;
    return (int)value;
}

int PdfNumberValue(PdfObj* obj, double* out)
{
    if (!obj)
        return -1;
    if (obj->Type() == PDF_NUMBER) {
        *out = static_cast<PdfNumber*>(obj)->value;
        return 0;
    }
    // A real that is not finite is refused, so callers never receive inf.
    if (obj->Type() == PDF_REAL && std::isfinite(static_cast<PdfReal*>(obj)->value)) {
        *out = static_cast<PdfReal*>(obj)->value;
        return 0;
    }
    return -1;
}

int PdfIntegerValue(PdfObj* obj, int* out)
{
    double v;
    if (PdfNumberValue(obj, &v) != 0)
        return -1;
    // Every int32 is exact as a double, so an integer comes back as it was.
    *out = PdfRealToInt(v);
    return 0;
}

int PdfItemsOf(PdfObj* obj, PdfObj** one, PdfObj*** items)
{
    *one = obj;
    *items = one;
    if (!obj)
        return 0;
    if (obj->Type() != PDF_ARRAY)
        return 1;
    *items = static_cast<PdfArray*>(obj)->items;
    return static_cast<PdfArray*>(obj)->count;
}

PdfObj* PdfObj::Dup()
{
    switch (type) {
    case PDF_NULL:
        return new PdfNull;
    case PDF_DICT: {
        PdfDict* src = static_cast<PdfDict*>(this);
        PdfDict* d = new PdfDict;
        for (int i = 0; i < src->count; i++) {
            if (!src->entries[i].key)
                continue;
            // Dup of a name always builds a PdfName, so the cast holds; a PdfKey copies as a plain
            // PdfName.
            PdfName* key = static_cast<PdfName*>(src->entries[i].key->Dup());
            PdfObj* value = src->entries[i].value ? src->entries[i].value->Dup() : nullptr;
            // PutOwned takes both copies and destroys them if the entry block cannot grow.
            d->PutOwned(key, value);
        }
        return d;
    }
    case PDF_STRING: {
        PdfString* src = static_cast<PdfString*>(this);
        PdfString* s = new PdfString;
        // A string without a buffer copies as an empty string.
        s->Assign(src->str, src->str ? src->len : 0);
        return s;
    }
    case PDF_NUMBER: {
        PdfNumber* n = new PdfNumber;
        n->value = static_cast<PdfNumber*>(this)->value;
        return n;
    }
    case PDF_ARRAY: {
        PdfArray* src = static_cast<PdfArray*>(this);
        PdfArray* a = new PdfArray;
        // One growth takes all items at once.
        a->growStep = src->count > 0 ? src->count : 1;
        for (int i = 0; i < src->count; i++) {
            PdfObj* item = src->items[i] ? src->items[i]->Dup() : nullptr;
            // When Append fails, the copy is destroyed and the result lacks that item.
            if (a->Append(item) != 0)
                delete item;
        }
        return a;
    }
    case PDF_NAME: {
        PdfName* n = new PdfName;
        *n = *static_cast<PdfName*>(this);
        return n;
    }
    case PDF_STREAM:
        // Type 6 has no object class here: it prints a marker and yields null.
        printf("STREAM_OBJ\n");
        return nullptr;
    case PDF_BOOL: {
        PdfBool* b = new PdfBool;
        // Any stored value other than 1 copies as false.
        b->value = static_cast<PdfBool*>(this)->value == 1 ? 1 : 0;
        return b;
    }
    case PDF_INDIRECT: {
        PdfIndirect* r = new PdfIndirect;
        r->refNum = static_cast<PdfIndirect*>(this)->refNum;
        r->refGen = static_cast<PdfIndirect*>(this)->refGen;
        return r;
    }
    case PDF_REAL: {
        PdfReal* r = new PdfReal;
        r->value = static_cast<PdfReal*>(this)->value;
        return r;
    }
    default:
        return nullptr;
    }
}
