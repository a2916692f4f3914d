/*
 * Provides the containers and text helpers the runtime shares: a linked list, a growing pointer
 * array, a growing string, number and hex parsing, and access to a database result held as a list
 * of rows. List functions return the head, which may have changed, so callers must store the
 * result. The containers hold bare pointers and mostly leave the data to the caller;
 * vx_slist_remove_all is the exception and frees it.
 */
#include "vx_util.h"

#include "vx_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
vx_slist* newNode(void* data, vx_slist* next) {
    auto* node = static_cast<vx_slist*>(vx_malloc(sizeof(vx_slist)));
    if (!node) {
        verbose(stderr, "MALLOC ERROR...\n");
        return nullptr;
    }
    node->data = data;
    node->next = next;
    return node;
}
}  // namespace

// Walks to the end, so its cost grows with the list. If no node can be allocated the list comes
// back unchanged.
vx_slist* vx_slist_append(vx_slist* list, void* data) {
    vx_slist* node = newNode(data, nullptr);
    if (!node) return list;
    if (!list) return node;
    vx_slist* last = list;
    while (last->next) last = last->next;
    last->next = node;
    return list;
}

vx_slist* vx_slist_prepend(vx_slist* list, void* data) {
    vx_slist* node = newNode(data, list);
    return node ? node : list;
}

int vx_slist_length(const vx_slist* list) {
    int n = 0;
    for (; list; list = list->next) ++n;
    return n;
}

vx_slist* vx_slist_remove_data(vx_slist* list, void* data) {
    if (!list || !data) return nullptr;
    // link is the address of the pointer that leads to the current node, so removing the head
    // needs no case of its own. The first match is unlinked and its data is left to the caller.
    vx_slist** link = &list;
    for (vx_slist* node = list; node; link = &node->next, node = node->next) {
        if (node->data == data) {
            *link = node->next;
            vx_free(node);
            // Going on would read the node that was just freed.
            break;
        }
    }
    return list;
}

// Frees the data along with the nodes, so the data must come from the allocator that vx_free
// serves and must not be used elsewhere.
vx_slist* vx_slist_remove_all(vx_slist* list) {
    while (list) {
        vx_slist* next = list->next;
        vx_free(list->data);
        vx_free(list);
        list = next;
    }
    return nullptr;
}

// A bubble sort that relinks nodes and leaves their data pointers in place. From 3, 1, 2 the first
// pass makes 1, 3, 2 and then 1, 2, 3. Equal items are not swapped, so they keep their order.
vx_slist* vx_slist_sort(vx_slist* list, int (*compare)(const void*, const void*)) {
    const int n = vx_slist_length(list);
    for (int pass = 0; pass < n - 1; ++pass) {
        vx_slist** link = &list;
        while (*link && (*link)->next) {
            vx_slist* a = *link;
            vx_slist* b = a->next;
            if (compare(a->data, b->data) > 0) {
                a->next = b->next;
                b->next = a;
                *link = b;
            }
            // After a swap this steps to the larger node, which is then compared with its next
            // neighbour.
            link = &(*link)->next;
        }
    }
    return list;
}

vetor* vetor_new() {
    auto* v = static_cast<vetor*>(std::malloc(sizeof(vetor)));
    v->capacity = 2;
    v->length = 0;
    v->items = static_cast<void**>(std::calloc(2, sizeof(void*)));
    return v;
}

// Releases the array but not the items, which stay with the caller.
void vetor_free(vetor* v) {
    if (!v) return;
    std::free(v->items);
    std::free(v);
}

int vetor_resize(vetor* v) {
    // Doubling works because the capacity starts at 2 and is never set to 0.
    v->capacity *= 2;
    v->items = static_cast<void**>(std::realloc(v->items, sizeof(void*) * v->capacity));
    return v->capacity;
}

int vetor_push(vetor* v, void* item) {
    if (v->length >= v->capacity) vetor_resize(v);
    v->items[v->length++] = item;
    return v->length;
}

void* vetor_pop(vetor* v) {
    if (!v) return nullptr;
    return v->items[--v->length];
}

void* vetor_get_index(const vetor* v, int index) {
    if (!v || index < 0 || index >= v->length) return nullptr;
    return v->items[index];
}

void* vetor_remove_index(vetor* v, int index) {
    if (!v || index < 0 || index >= v->length) return nullptr;
    void* item = v->items[index];
    // Closes the gap: with 5 items and index 1, the 3 pointers after it move down.
    std::memmove(v->items + index, v->items + index + 1, sizeof(void*) * (v->length - index - 1));
    --v->length;
    return item;
}

// Drops every occurrence and packs the rest in place, in order: a, b, a, c without a becomes b, c
// and returns 2. kept never passes i, so no unread item is overwritten.
int vetor_remove(vetor* v, void* item) {
    int removed = 0;
    int kept = 0;
    for (int i = 0; i < v->length; ++i) {
        if (v->items[i] == item)
            ++removed;
        else
            v->items[kept++] = v->items[i];
    }
    v->length = kept;
    return removed;
}

int vetor_remove_all(vetor* v) {
    const int n = v->length;
    v->length = 0;
    return n;
}

int vetor_insert(vetor* v, int index, void* item) {
    // An index equal to the length appends; one outside the range changes nothing and returns the
    // present length.
    if (index < 0 || index > v->length) return v->length;
    if (v->length >= v->capacity) vetor_resize(v);
    std::memmove(v->items + index + 1, v->items + index, sizeof(void*) * (v->length - index));
    v->items[index] = item;
    return ++v->length;
}

int vetor_prepend(vetor* v, void* item) { return vetor_insert(v, 0, item); }

int vetor_length(const vetor* v) { return v->length; }

// A non-zero result from the function stops the walk and its index is returned, so a return equal
// to the length means that the walk was completed.
int vetor_iter(vetor* v, int (*function)(vetor*, int, void*, void*), void* user) {
    if (!v) return -1;
    for (int i = 0; i < v->length; ++i)
        if (function(v, i, v->items[i], user)) return i;
    return v->length;
}

void string_init(string* s, const char* text) {
    s->length = static_cast<int>(std::strlen(text));
    s->capacity = s->length + 1;
    s->text = static_cast<char*>(std::malloc(s->capacity));
    std::memcpy(s->text, text, s->capacity);
}

string* string_new(const char* text) {
    auto* s = static_cast<string*>(std::malloc(sizeof(string)));
    if (text) {
        string_init(s, text);
    } else {
        // Null text makes a string without a buffer; the first append or prepend allocates it.
        s->capacity = 0;
        s->length = 0;
        s->text = nullptr;
    }
    return s;
}

int string_resize(string* s, int n) {
    // Equality also grows the buffer, which keeps one byte for the terminator. "hello" has length
    // 5 and capacity 6; adding 6 bytes gives 6 * 2 + 6 * 2 = 24.
    if (n >= s->capacity - s->length) {
        s->capacity = s->capacity * 2 + n * 2;
        s->text = static_cast<char*>(std::realloc(s->text, s->capacity));
    }
    return s->capacity;
}

// Copies n bytes, so text needs no terminator. It must not point into the string's own buffer,
// which realloc may move. The return value is the capacity, not the length.
int string_append_len(string* s, const char* text, int n) {
    if (!s || !text) return 0;
    if (!s->text) {
        s->length = n;
        s->capacity = n + 1;
        s->text = static_cast<char*>(std::malloc(s->capacity));
        std::memcpy(s->text, text, n);
        s->text[n] = '\0';
        return s->capacity;
    }
    string_resize(s, n);
    std::memcpy(s->text + s->length, text, n);
    s->length += n;
    s->text[s->length] = '\0';
    return s->capacity;
}

int string_append(string* s, const char* text) {
    if (!s || !text) return 0;
    return string_append_len(s, text, static_cast<int>(std::strlen(text)));
}

int string_prepend(string* s, const char* text) {
    if (!s || !text) return 0;
    if (!s->text) {
        string_init(s, text);
        return s->capacity;
    }
    const int n = static_cast<int>(std::strlen(text));
    string_resize(s, n);
    // The extra byte carries the terminator along; the regions overlap, hence memmove.
    std::memmove(s->text + n, s->text, s->length + 1);
    std::memcpy(s->text, text, n);
    s->length += n;
    return s->capacity;
}

// The buffer still belongs to the string, and the pointer may go stale at the next append or
// prepend.
char* string_get_text(const string* s) { return s->text; }

void string_free(string* s) {
    if (!s) return;
    std::free(s->text);
    std::free(s);
}

// Splits in place, so text must be writable and must outlive the fields. With ';' and max 2,
// "a;b;c" gives "a" and "b;c", because the walk stops once max is reached. Empty text gives one
// empty field.
int tokenizer(char separator, char* text, char** fields, int max) {
    fields[0] = text;
    int count = 1;
    for (char* p = text; *p && count < max; ++p) {
        if (*p == '\n' || *p == '\r') {
            // Ends the current field; the walk goes on after it.
            *p = '\0';
            // No new field begins at a line end: "a;b\nc;d" gives "a", "b" and "d", and "c" is in
            // none of them.
            continue;
        }
        if (*p == separator) {
            *p = '\0';
            fields[count++] = p + 1;
        }
    }
    return count;
}

// Reads digits up to the first other character: "007x" gives 7, and a sign gives 0 at once. Values
// beyond 64 bits wrap.
uint64_t vx_atoll(const char* text) {
    if (!text) return 0;
    while (*text == '0') ++text;
    uint64_t n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) n = n * 10 + static_cast<uint64_t>(*text - '0');
    return n;
}

int vx_hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

namespace {
// A character that is no digit counts as 0 there.
int hexDigit(char c) {
    const int v = vx_hex_value(c);
    return v < 0 ? 0 : v;
}
}  // namespace

// Two characters make a byte: "4A7" gives the single byte 4 * 16 + 10 = 74, and the odd last
// character is dropped. The length is not returned, so the caller must work it out from the text.
unsigned char* hex2bin(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text) / 2;
    auto* out = static_cast<unsigned char*>(vx_malloc(n ? n : 1));
    if (!out) return nullptr;
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(hexDigit(text[2 * i]) * 16 + hexDigit(text[2 * i + 1]));
    return out;
}

int vx_encode(const char* text, char* out) {
    static const int weights[5] = {3, 5, 7, 11, 13};
    long long sum = 0;
    // The weights repeat after five characters: "AB" is 65 * 3 + 66 * 5 = 525. The signed cast
    // gives bytes above 127 the same value on platforms where plain char is unsigned.
    for (int i = 0; text[i]; ++i) sum += static_cast<signed char>(text[i]) * weights[i % 5];
    return std::sprintf(out, "%d", static_cast<int>(sum));
}

// Tests the characters and not the form: "1.2.3" and an empty text pass, while a sign fails.
int isNumber(const char* text) {
    if (!text) return 0;
    for (; *text; ++text)
        if (!((*text >= '0' && *text <= '9') || *text == '.')) return 0;
    return 1;
}

const char* vx_db_get_value(const vx_db_result* result, int row, const char* field) {
    int index = 0;
    while (result->fields[index] && std::strcmp(result->fields[index], field) != 0) ++index;
    // An unknown name stops at the null that ends the field array, where index equals nfields.
    if (index >= result->nfields) return nullptr;
    const vx_slist* node = result->rows;
    for (int i = 0; node && i < row; ++i) node = node->next;
    if (!node || row < 0) return nullptr;
    // The text belongs to the result and is gone after vx_db_free_result.
    return static_cast<char**>(node->data)[index];
}

int vx_db_free_result(vx_db_result* result) {
    if (!result) return 0;
    for (void* b : result->blocks)
        if (b) vx_free(b);
    if (result->fields) {
        for (int i = 0; result->fields[i]; ++i) vx_free(result->fields[i]);
        vx_free(result->fields);
    }
    for (vx_slist* node = result->rows; node; node = node->next) {
        auto** values = static_cast<char**>(node->data);
        for (int i = 0; values && values[i]; ++i) vx_free(values[i]);
    }
    // Frees the row arrays with their nodes, so the column texts had to be freed before.
    vx_slist_remove_all(result->rows);
    vx_free(result);
    return 0;
}

// Accepts digits followed by optional blanks, and returns -1 for anything else: "12 \r\n" gives
// 12, "12a" and an empty text give -1.
long long vx_length_text(const char* text, long long max) {
    if (!text || *text < '0' || *text > '9') return -1;
    long long n = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        // Checked after each digit, so a long run of digits stops early: with max 100, "1200" is
        // refused at 120.
        if (n > max) return -1;
    }
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return *p ? -1 : n;
}
