#include "json.h"

#include "vx_log.h"
#include "vx_util.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Objects from this many members on keep a hash index of their names, so that building a
// large object is not quadratic.
constexpr int kIndexFrom = 16;

// A name's place: its member's position + 1 (0 for an empty slot) and the name's hash, so that
// a probe compares names only when their hashes agree.
struct json_slot {
    int position;
    uint32_t hash;
};

struct json_index {
    unsigned mask;
    int count;
    json_slot* slots;
};

namespace {

const char emptyText[] = "";

// The capacity of a scalar whose text shares the record's block (unused by scalars otherwise).
constexpr int kTextInOwnBlock = -1;

json_member* members(const json_value* object) { return static_cast<json_member*>(object->data); }

int putUtf8(char* out, unsigned long cp) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Code points of the bytes 0x80 to 0x9F in CP1252 (0 where it has none); from 0xA0 a byte is
// its own code point.
constexpr uint16_t kCp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The character a byte outside well-formed UTF-8 stands for: its CP1252 one, U+FFFD for the
// five bytes CP1252 leaves undefined.
unsigned singleByteChar(unsigned char c) {
    const unsigned cp = c >= 0xA0 ? c : kCp1252[c - 0x80];
    return cp ? cp : 0xFFFD;
}

// Length of the well-formed UTF-8 sequence at p (a byte from 0x80), or 0.
int utf8Length(const unsigned char* p) {
    const unsigned char c = p[0];
    auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return cont(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // No overlong form, no surrogate.
        if (c == 0xE0 && p[1] < 0xA0) return 0;
        if (c == 0xED && p[1] >= 0xA0) return 0;
        return cont(p[1]) && cont(p[2]) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (c == 0xF0 && p[1] < 0x90) return 0;
        if (c == 0xF4 && p[1] >= 0x90) return 0;
        return cont(p[1]) && cont(p[2]) && cont(p[3]) ? 4 : 0;
    }
    return 0;
}

// A name as the serializer writes it, a byte at a time: UTF-8 as it is, any other byte read as
// CP1252 (U+FFFD where CP1252 has none). Names written alike are one member's, whatever bytes
// each came in (a Latin-1 name from an older system and the same name in UTF-8).
class WrittenName {
public:
    explicit WrittenName(const char* text) : p_(reinterpret_cast<const unsigned char*>(text)) {}
    // The next byte, or -1 at the end.
    int next() {
        if (at_ < n_) return static_cast<unsigned char>(buf_[at_++]);
        const unsigned char c = *p_;
        if (c == 0) return -1;
        if (raw_ > 0 || c < 0x80) {
            if (raw_ > 0) --raw_;
            return *p_++;
        }
        if (const int n = utf8Length(p_)) {
            raw_ = n - 1;
            return *p_++;
        }
        n_ = putUtf8(buf_, singleByteChar(c));
        at_ = 1;
        ++p_;
        return static_cast<unsigned char>(buf_[0]);
    }

private:
    const unsigned char* p_;
    char buf_[4] = {};
    int n_ = 0, at_ = 0, raw_ = 0;
};

// Byte for byte first: names that first differ where both have an ASCII byte differ as written
// too (an ASCII byte is never inside a UTF-8 sequence, so what came before is written alike).
bool sameName(const char* a, const char* b) {
    size_t i = 0;
    for (; a[i] == b[i]; ++i)
        if (a[i] == '\0') return true;
    if (!((static_cast<unsigned char>(a[i]) | static_cast<unsigned char>(b[i])) & 0x80)) return false;
    WrittenName x(a), y(b);
    for (;;) {
        const int c = x.next();
        if (c != y.next()) return false;
        if (c < 0) return true;
    }
}

// The hash of the name as written, so that names written alike meet.
uint32_t hashName(const char* s) {
    uint32_t h = 2166136261u;
    for (; *s && !(*s & 0x80); ++s) h = (h ^ static_cast<unsigned char>(*s)) * 16777619u;
    if (*s) {
        WrittenName w(s);
        for (int c; (c = w.next()) >= 0;) h = (h ^ static_cast<uint32_t>(c)) * 16777619u;
    }
    return h;
}

void indexFree(json_value* object) {
    if (!object->index) return;
    std::free(object->index->slots);
    std::free(object->index);
    object->index = nullptr;
}

// The slot of that name, or the empty slot where it would go.
unsigned indexProbe(const json_index* ix, const json_member* m, const char* name, uint32_t hash) {
    unsigned i = hash & ix->mask;
    while (ix->slots[i].position &&
           (ix->slots[i].hash != hash || !sameName(m[ix->slots[i].position - 1].name, name)))
        i = (i + 1) & ix->mask;
    return i;
}

// Puts member `pos` in the table unless an earlier member has the same name.
void indexPut(json_index* ix, const json_member* m, int pos) {
    const uint32_t hash = hashName(m[pos].name);
    const unsigned i = indexProbe(ix, m, m[pos].name, hash);
    if (ix->slots[i].position) return;
    ix->slots[i] = {pos + 1, hash};
    ++ix->count;
}

// An empty table of `size` slots (a power of two) in place of the object's.
json_index* indexNew(json_value* object, unsigned size) {
    indexFree(object);
    auto* ix = static_cast<json_index*>(std::malloc(sizeof(json_index)));
    ix->mask = size - 1;
    ix->count = 0;
    ix->slots = static_cast<json_slot*>(std::calloc(size, sizeof(json_slot)));
    object->index = ix;
    return ix;
}

// At most half full with `length` names.
unsigned indexSize(int length) {
    unsigned size = 64;
    while (size < static_cast<unsigned>(length) * 2) size *= 2;
    return size;
}

void indexBuild(json_value* object, unsigned size) {
    json_index* ix = indexNew(object, size);
    for (int i = 0; i < object->length; ++i) indexPut(ix, members(object), i);
}

// Position of the first member with that name, or -1.
int findMember(json_value* object, const char* name) {
    json_member* m = members(object);
    if (object->length >= kIndexFrom) {
        if (!object->index) indexBuild(object, indexSize(object->length));
        const json_index* ix = object->index;
        return ix->slots[indexProbe(ix, m, name, hashName(name))].position - 1;
    }
    for (int i = 0; i < object->length; ++i)
        if (sameName(m[i].name, name)) return i;
    return -1;
}

// Item vectors are never smaller than this, so that the first doublings of a small
// container's capacity need no reallocation.
constexpr int kMinItems = 16;

int itemsHeld(int capacity) { return capacity < kMinItems ? kMinItems : capacity; }

// Before storing: when length >= capacity / 2 the capacity doubles.
void grow(json_value* c, size_t itemSize) {
    if (c->length >= c->capacity / 2) {
        const int held = itemsHeld(c->capacity);
        c->capacity *= 2;
        if (c->capacity > held) c->data = std::realloc(c->data, itemSize * c->capacity);
    }
}

json_value* fillRecord(json_value* v, int type, void* data) {
    v->type = type;
    v->data = data;
    v->length = 0;
    v->capacity = 0;
    v->index = nullptr;
    return v;
}

json_value* newRecord(int type, void* data) {
    return fillRecord(static_cast<json_value*>(vx_malloc(sizeof(json_value))), type, data);
}

json_value* newContainer(int type, int capacity) {
    if (capacity <= 0) capacity = 1;
    const size_t item = type == JSON_TYPE_OBJECT ? sizeof(json_member) : sizeof(json_value*);
    json_value* v = newRecord(type, std::malloc(item * itemsHeld(capacity)));
    v->capacity = capacity;
    return v;
}

}  // namespace

char* json_text_block(const char* text, int n) {
    auto* block = static_cast<char*>(vx_malloc(sizeof(json_value) + n + 1));
    char* t = block + sizeof(json_value);
    std::memcpy(t, text, n);
    t[n] = '\0';
    return t;
}

void json_text_free(char* text) { vx_free(text - sizeof(json_value)); }

json_value* json_scalar_take(int type, char* text) {
    json_value* v = fillRecord(reinterpret_cast<json_value*>(text - sizeof(json_value)), type, text);
    v->capacity = kTextInOwnBlock;
    return v;
}

json_value* json_value_new(int type, const void* data) {
    switch (type) {
    case JSON_TYPE_INTEGER:
    case JSON_TYPE_NUMBER:
    case JSON_TYPE_BOOLEAN:
    case JSON_TYPE_STRING:
    case JSON_TYPE_NULL:
        return newRecord(type, vx_strdup(static_cast<const char*>(data)));
    case JSON_TYPE_POINTER:
        return newRecord(type, const_cast<void*>(data));
    case JSON_TYPE_ARRAY:
    case JSON_TYPE_OBJECT:
        return static_cast<json_value*>(const_cast<void*>(data));
    default:
        return nullptr;
    }
}

json_value* json_integer_new(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", n);
    return json_value_new(JSON_TYPE_INTEGER, buf);
}

// Six decimals for an ordinary value. A value that six decimals would turn into zero or a run
// of hundreds of digits gets the shortest text that reads back to it (1e-300, 1e+300); nan and
// inf keep their text, which the serializer writes as null.
json_value* json_number_new(double n) {
    char buf[64];
    const double a = std::fabs(n);
    if (!std::isfinite(n) || n == 0 || (a >= 1e-4 && a < 1e15)) {
        std::snprintf(buf, sizeof buf, "%lf", n);
    } else {
        for (int digits = 15; digits <= 17; ++digits) {
            std::snprintf(buf, sizeof buf, "%.*g", digits, n);
            if (std::strtod(buf, nullptr) == n) break;
        }
    }
    return json_value_new(JSON_TYPE_NUMBER, buf);
}

json_value* json_string_new(const char* text) { return json_value_new(JSON_TYPE_STRING, text); }
json_value* json_array_new(int capacity) { return newContainer(JSON_TYPE_ARRAY, capacity); }
json_value* json_object_new(int capacity) { return newContainer(JSON_TYPE_OBJECT, capacity); }

json_value* json_object_new_list(param_list list) {
    if (!list) return nullptr;
    json_value* object = json_object_new(2);
    for (int i = 0; list[i] && list[i + 1]; i += 2) json_object_add(object, list[i], json_string_new(list[i + 1]));
    return object;
}

json_value* json_clone(json_value* value) {
    if (!value) return nullptr;
    char* text = json_serialize(value);
    json_value* copy = json_parse_mem(text);
    vx_free(text);
    return copy;
}

int json_array_add(json_value* array, json_value* value) {
    if (!array || array->type != JSON_TYPE_ARRAY) return -1;
    grow(array, sizeof(json_value*));
    static_cast<json_value**>(array->data)[array->length++] = value;
    return array->length;
}

namespace {
void appendMember(json_value* object, char* name, json_value* value) {
    grow(object, sizeof(json_member));
    json_member* m = members(object);
    m[object->length].name = name;
    m[object->length].value = value;
    ++object->length;
    if (json_index* ix = object->index) {
        if (static_cast<unsigned>(ix->count + 1) * 2 > ix->mask + 1)
            indexBuild(object, (ix->mask + 1) * 2);
        else
            indexPut(ix, m, object->length - 1);
    }
}

// A member of that name gets the new value in its place; the old value is freed.
bool replaceMember(json_value* object, const char* name, json_value* value) {
    const int at = findMember(object, name);
    if (at < 0) return false;
    json_value_free(members(object)[at].value);
    members(object)[at].value = value;
    return true;
}
}  // namespace

int json_object_add_owned(json_value* object, char* name, json_value* value) {
    if (!object || object->type != JSON_TYPE_OBJECT) {
        json_text_free(name);
        return -1;
    }
    if (replaceMember(object, name, value))
        json_text_free(name);
    else
        appendMember(object, name, value);
    return object->length;
}

int json_object_append_owned(json_value* object, char* name, json_value* value) {
    appendMember(object, name, value);
    return object->length;
}

void json_object_merge_repeated(json_value* object) {
    const int n = object->length;
    json_member* m = members(object);
    // Member i goes to place `kept`, or into the place of an earlier one of its name.
    auto merge = [m](int i, int earlier) {
        json_value_free(m[earlier].value);
        m[earlier].value = m[i].value;
        json_text_free(m[i].name);
    };
    int kept = 0;
    if (n < kIndexFrom) {
        for (int i = 0; i < n; ++i) {
            int j = 0;
            while (j < kept && !sameName(m[j].name, m[i].name)) ++j;
            if (j < kept)
                merge(i, j);
            else
                m[kept++] = m[i];
        }
    } else {
        // The table the object keeps for its look-ups, made once at its final size.
        json_index* ix = indexNew(object, indexSize(n));
        for (int i = 0; i < n; ++i) {
            const uint32_t hash = hashName(m[i].name);
            const unsigned slot = indexProbe(ix, m, m[i].name, hash);
            if (ix->slots[slot].position) {
                merge(i, ix->slots[slot].position - 1);
            } else {
                m[kept] = m[i];
                ix->slots[slot] = {++kept, hash};
                ++ix->count;
            }
        }
    }
    object->length = kept;
}

int json_object_add(json_value* object, const char* name, json_value* value) {
    if (!object || object->type != JSON_TYPE_OBJECT) return -1;
    if (!replaceMember(object, name, value))
        appendMember(object, json_text_block(name, static_cast<int>(std::strlen(name))), value);
    return object->length;
}

int json_object_remove(json_value* object, const char* name) {
    if (!object) return -1;
    if (object->type != JSON_TYPE_OBJECT) return -2;
    if (!object->data || !name) return 0;
    const int at = findMember(object, name);
    if (at < 0) return 0;
    json_member* m = members(object);
    json_value_free(m[at].value);
    json_text_free(m[at].name);
    std::memmove(m + at, m + at + 1, sizeof(json_member) * (object->length - at - 1));
    --object->length;
    indexFree(object);  // positions moved
    return 1;
}

int json_value_free(json_value* value) {
    if (!value) return 0;
    switch (value->type) {
    case JSON_TYPE_ARRAY: {
        auto** items = static_cast<json_value**>(value->data);
        for (int i = 0; i < value->length; ++i) json_value_free(items[i]);
        std::free(items);
        break;
    }
    case JSON_TYPE_OBJECT: {
        json_member* m = members(value);
        for (int i = 0; i < value->length; ++i) {
            json_text_free(m[i].name);
            json_value_free(m[i].value);
        }
        std::free(m);
        indexFree(value);
        break;
    }
    case JSON_TYPE_POINTER:
        break;
    default:
        // The parser's scalars hold their text in the record's own block. Said by a mark, not
        // by the text's address: an allocator without block headers may put a text of its own
        // right after its record.
        if (value->capacity != kTextInOwnBlock) vx_free(value->data);
    }
    vx_free(value);
    return 0;
}

int json_get_type(const json_value* value) { return value ? value->type : JSON_TYPE_NULL; }

int json_get_int(const json_value* value) {
    if (!value) return 0;
    if (value->type == JSON_TYPE_INTEGER || value->type == JSON_TYPE_NUMBER || value->type == JSON_TYPE_STRING)
        return std::atoi(static_cast<const char*>(value->data));
    return 0;
}

double json_get_double(const json_value* value) {
    return value && value->type == JSON_TYPE_NUMBER ? std::atof(static_cast<const char*>(value->data)) : 0;
}

int json_get_boolean(const json_value* value) {
    return value && value->type == JSON_TYPE_BOOLEAN ? std::atoi(static_cast<const char*>(value->data)) : 0;
}

const char* json_get_string(const json_value* value) {
    if (value->type >= JSON_TYPE_INTEGER && value->type <= JSON_TYPE_STRING)
        return static_cast<const char*>(value->data);
    return emptyText;
}

json_value* json_object_find(json_value* object, const char* name) {
    if (!object || !name || object->type != JSON_TYPE_OBJECT) return nullptr;
    const int at = findMember(object, name);
    return at >= 0 ? members(object)[at].value : nullptr;
}

json_value* json_array_index(const json_value* array, int index) {
    if (!array || array->type != JSON_TYPE_ARRAY || index < 0 || index >= array->length) return nullptr;
    return static_cast<json_value**>(array->data)[index];
}

int json_array_length(const json_value* value) { return value->length; }
int json_object_length(const json_value* value) { return value->length; }

int json_object_iter(json_value* object, int (*fn)(const char*, json_value*, void*), void* user) {
    if (!object || !fn) return -1;
    if (object->type != JSON_TYPE_OBJECT) return -2;
    if (!object->data) return 0;
    for (int i = 0; i < object->length; ++i)
        if (fn(members(object)[i].name, members(object)[i].value, user)) return i;
    return object->length;
}

int json_array_iter(json_value* array, int (*fn)(json_value*, void*), void* user) {
    if (!array || !fn) return -1;
    if (array->type != JSON_TYPE_ARRAY) return -2;
    if (!array->data) return 0;
    for (int i = 0; i < array->length; ++i)
        if (fn(static_cast<json_value**>(array->data)[i], user)) return i;
    return array->length;
}

namespace {

// A text between double quotes as RFC 8259 writes it: the quote, the backslash and the
// control characters escaped, UTF-8 as it is. A byte that is not part of well-formed UTF-8
// comes from a single-byte text (an older web system, a clock's display text): it is read as
// CP1252, and the five bytes CP1252 leaves undefined become U+FFFD.
void appendQuoted(string* out, const char* text) {
    string_append_len(out, "\"", 1);
    const char* run = text;
    for (const char* p = text;;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            if (const int n = utf8Length(reinterpret_cast<const unsigned char*>(p))) {
                p += n;
                continue;
            }
        }
        if (p > run) string_append_len(out, run, static_cast<int>(p - run));
        if (c == 0) break;
        char esc[8];
        switch (c) {
        case '"': string_append_len(out, "\\\"", 2); break;
        case '\\': string_append_len(out, "\\\\", 2); break;
        case '\b': string_append_len(out, "\\b", 2); break;
        case '\f': string_append_len(out, "\\f", 2); break;
        case '\n': string_append_len(out, "\\n", 2); break;
        case '\r': string_append_len(out, "\\r", 2); break;
        case '\t': string_append_len(out, "\\t", 2); break;
        default:
            if (c < 0x20) {
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                string_append_len(out, esc, 6);
            } else {
                string_append_len(out, esc, putUtf8(esc, singleByteChar(c)));
            }
        }
        run = ++p;
    }
    string_append_len(out, "\"", 1);
}

}  // namespace

int json_text_to_cp1252(char* text) {
    if (!text) return 0;
    auto* in = reinterpret_cast<const unsigned char*>(text);
    char* out = text;
    while (*in) {
        const int n = *in >= 0x80 ? utf8Length(in) : 0;
        if (n == 0) {
            *out++ = static_cast<char>(*in++);
            continue;
        }
        unsigned cp = n == 2 ? (in[0] & 0x1Fu) << 6 | (in[1] & 0x3Fu)
                    : n == 3 ? (in[0] & 0x0Fu) << 12 | (in[1] & 0x3Fu) << 6 | (in[2] & 0x3Fu)
                             : 0x110000;
        in += n;
        char byte = '?';
        if (cp >= 0xA0 && cp <= 0xFF) {
            byte = static_cast<char>(cp);
        } else {
            for (int i = 0; i < 32; ++i)
                if (kCp1252[i] == cp) byte = static_cast<char>(0x80 + i);
        }
        *out++ = byte;
    }
    *out = '\0';
    return static_cast<int>(out - text);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number's text as RFC 8259 reads it: as it is when it already is one; a peer's "01" and
// ".5" (which the parser takes) written 1 and 0.5; a text that is no number at all (nan and inf
// of a computed value, a word given by a creator) written null.
void appendNumber(string* out, const char* t) {
    const char* p = t;
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* digits = p;
    while (isDigit(*p)) ++p;
    const char* digitsEnd = p;
    const char* fraction = nullptr;
    const char* fractionEnd = nullptr;
    if (*p == '.') {
        fraction = ++p;
        while (isDigit(*p)) ++p;
        fractionEnd = p;
    }
    const char* exponent = p;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        const char* expDigits = p;
        while (isDigit(*p)) ++p;
        if (p == expDigits) exponent = nullptr;
    }
    const bool hasDigits = digitsEnd > digits || (fraction && fractionEnd > fraction);
    if (*p || !hasDigits || !exponent) {
        string_append_len(out, "null", 4);
        return;
    }
    const bool leadingZero = digitsEnd - digits > 1 && *digits == '0';
    if (digitsEnd > digits && !leadingZero && (!fraction || fractionEnd > fraction)) {
        string_append(out, t);
        return;
    }
    if (negative) string_append_len(out, "-", 1);
    while (digitsEnd - digits > 1 && *digits == '0') ++digits;
    if (digitsEnd > digits)
        string_append_len(out, digits, static_cast<int>(digitsEnd - digits));
    else
        string_append_len(out, "0", 1);
    if (fraction && fractionEnd > fraction) string_append_len(out, fraction - 1, static_cast<int>(fractionEnd - fraction + 1));
    string_append(out, exponent);
}

void serializeInto(string* out, json_value* v) {
    switch (v->type) {
    case JSON_TYPE_INTEGER:
    case JSON_TYPE_NUMBER:
        appendNumber(out, static_cast<const char*>(v->data));
        break;
    case JSON_TYPE_BOOLEAN: {
        // The parser's 1 and 0; a creator's true or false stays a literal.
        const char* t = static_cast<const char*>(v->data);
        if (std::strcmp(t, "true") == 0 || std::strcmp(t, "false") == 0)
            string_append(out, t);
        else
            appendNumber(out, t);
        break;
    }
    case JSON_TYPE_STRING:
        appendQuoted(out, static_cast<const char*>(v->data));
        break;
    case JSON_TYPE_ARRAY: {
        string_append_len(out, "[", 1);
        auto** items = static_cast<json_value**>(v->data);
        for (int i = 0; i < v->length; ++i) {
            if (i) string_append_len(out, ",", 1);
            serializeInto(out, items[i]);
        }
        string_append_len(out, "]", 1);
        break;
    }
    case JSON_TYPE_OBJECT: {
        string_append_len(out, "{", 1);
        json_member* m = members(v);
        for (int i = 0; i < v->length; ++i) {
            if (i) string_append_len(out, ",", 1);
            appendQuoted(out, m[i].name);
            string_append_len(out, ":", 1);
            serializeInto(out, m[i].value);
        }
        string_append_len(out, "}", 1);
        break;
    }
    case JSON_TYPE_POINTER: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(reinterpret_cast<intptr_t>(v->data)));
        string_append(out, buf);
        break;
    }
    default:
        string_append_len(out, "null", 4);
    }
}

}  // namespace

char* json_serialize(json_value* value) {
    if (!value) return vx_strdup("null");
    string* out = string_new(nullptr);
    serializeInto(out, value);
    // The text is handed over as a counted block rather than copied.
    char* text = string_get_text(out);
    std::free(out);
    return text ? static_cast<char*>(vx_adopt(text)) : vx_strdup("");
}

int json_serialize_file(json_value* value, const char* path) {
    FILE* f = std::fopen(path, "w");
    if (!f) return -1;
    char* text = json_serialize(value);
    const int n = std::fprintf(f, "%s", text);
    vx_free(text);
    std::fclose(f);
    return n;
}

namespace {
void outline(const json_value* v, int depth) {
    if (!v) return;
    for (int i = 0; i < depth; ++i) std::fputc('\t', stdout);
    std::printf("%s: ", json_type2txt(v->type));
    switch (v->type) {
    case JSON_TYPE_INTEGER:
    case JSON_TYPE_NUMBER:
    case JSON_TYPE_BOOLEAN:
    case JSON_TYPE_STRING:
        std::printf("%s\n", static_cast<const char*>(v->data));
        break;
    case JSON_TYPE_NULL:
        std::printf("NULL\n");
        break;
    case JSON_TYPE_POINTER:
        std::printf("%llX\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v->data)));
        break;
    case JSON_TYPE_ARRAY:
        std::printf("\n");
        for (int i = 0; i < v->length; ++i) outline(static_cast<json_value**>(v->data)[i], depth + 1);
        break;
    case JSON_TYPE_OBJECT:
        std::printf("\n");
        for (int i = 0; i < v->length; ++i) {
            for (int t = 0; t < depth + 1; ++t) std::fputc('\t', stdout);
            std::printf("KEY: %s\n", members(v)[i].name);
            outline(members(v)[i].value, depth + 2);
        }
        break;
    default:
        std::printf("\n");
    }
}
}  // namespace

void json_show_value(const json_value* value) { outline(value, 0); }

const char* json_type2txt(int type) {
    static const char* const names[] = {"INTEGER", "NUMBER", "BOOLEAN", "STRING",
                                        "ARRAY",   "OBJECT", "NULL",    "POINTER"};
    if (type < 0 || type > 7) return "### tipo invalido ###";
    return names[type];
}

char* json_serialize_realloc(char* buffer, int* capacity, int addition) {
    const int used = buffer ? static_cast<int>(std::strlen(buffer)) : 0;
    if (used + addition >= *capacity / 2) {
        *capacity *= 2;
        buffer = static_cast<char*>(std::realloc(buffer, *capacity));
        if (used == 0) buffer[0] = '\0';
    }
    return buffer;
}

int json_make_list_param(json_value* object, param_list list) {
    if (!object || !list) return -1;
    if (object->type != JSON_TYPE_OBJECT) return -2;
    int pairs = 0;
    for (; list[pairs * 2]; ++pairs) {
        json_value* member = json_object_find(object, list[pairs * 2]);
        if (member) list[pairs * 2 + 1] = const_cast<char*>(json_get_string(member));
    }
    return pairs;
}

const char* json_get_list_param(param_list list, const char* name) {
    if (!list || !name) return nullptr;
    for (int i = 0; list[i]; i += 2)
        if (std::strcmp(list[i], name) == 0) return list[i + 1];
    return emptyText;
}

namespace {

// The four hexadecimal digits at t, or -1.
long hex4(const char* t) {
    long v = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = vx_hex_value(t[k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

}  // namespace

// Decodes the escapes of RFC 8259 in place; the text never grows (an escape is at least as
// long as what it stands for).
int clean_string(char* token) {
    int len = static_cast<int>(std::strlen(token));
    if (len > 0) token[--len] = '\0';  // the closing quote
    int out = 0;
    for (int i = 0; i < len;) {
        if (token[i] != '\\') {
            token[out++] = token[i++];
            continue;
        }
        const char e = i + 1 < len ? token[i + 1] : '\0';
        i += 2;
        switch (e) {
        case 'b': token[out++] = '\b'; break;
        case 'f': token[out++] = '\f'; break;
        case 'n': token[out++] = '\n'; break;
        case 'r': token[out++] = '\r'; break;
        case 't': token[out++] = '\t'; break;
        case 'u': {
            long cp = i + 4 <= len ? hex4(token + i) : -1;
            if (cp < 0) {
                // Not four hexadecimal digits: a blank stands for the whole escape.
                token[out++] = ' ';
                i = std::min(i + 4, len);
                break;
            }
            i += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 <= len && token[i] == '\\' && token[i + 1] == 'u') {
                const long low = hex4(token + i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
            }
            // A lone surrogate is no character; a zero byte would end the text.
            if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
            if (cp == 0) cp = ' ';
            out += putUtf8(token + out, static_cast<unsigned long>(cp));
            break;
        }
        case '\0': break;  // a backslash at the very end
        default: token[out++] = e;  // the quote, the backslash, the slash and any other character
        }
    }
    token[out] = '\0';
    return out - 1;  // the opening quote stays first
}
