/*
 * Exercises the runtime's basic containers and helpers: linked list, pointer vector, growing text,
 * tokenizer, number and hex parsing, and database results. Each test builds its values, calls the
 * functions in sequence and checks both return values and the state left behind, so later
 * expectations in a test depend on the earlier calls. Where ownership matters, vx_mem_count is
 * read before and after, and an equal count shows that the blocks taken in between were given
 * back.
 */
#include "vx_log.h"
#include "vx_util.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Copies the texts in list order so that a whole list can be compared in one expectation. Each
// node's data must be a non-null, terminated string; a null list gives an empty vector.
std::vector<std::string> slistTexts(const vx_slist* l) {
    std::vector<std::string> r;
    for (; l; l = l->next) r.emplace_back(static_cast<const char*>(l->data));
    return r;
}

int compareTexts(const void* a, const void* b) {
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

}  // namespace

TEST(ListaSimples, RemoveOnlyTheFirstNodeOfDataHeldTwiceAndSortsAscending) {
    // These texts live on the stack, so the list is emptied node by node with
    // vx_slist_remove_data, which leaves the data alone. vx_slist_remove_all would try to free
    // them.
    char a[] = "pera", b[] = "abacaxi", c[] = "manga";
    vx_slist* l = vx_slist_append(nullptr, a);
    l = vx_slist_append(l, b);
    l = vx_slist_append(l, a);
    l = vx_slist_prepend(l, c);
    EXPECT_EQ(vx_slist_length(l), 4);
    // The list is manga, pera, abacaxi, pera at this point. Only the first pera goes, and the
    // other keeps its place at the end.
    l = vx_slist_remove_data(l, a);
    EXPECT_EQ(slistTexts(l), (std::vector<std::string>{"manga", "abacaxi", "pera"}));
    char outro[] = "x";
    // Data that is not in the list leaves the head as it was.
    EXPECT_EQ(vx_slist_remove_data(l, outro), l);
    // Sorting relinks the list, so the returned head must replace the old one: manga was first,
    // abacaxi is now.
    l = vx_slist_sort(l, compareTexts);
    EXPECT_EQ(slistTexts(l), (std::vector<std::string>{"abacaxi", "manga", "pera"}));
    EXPECT_EQ(vx_slist_sort(nullptr, compareTexts), nullptr);
    EXPECT_EQ(vx_slist_remove_data(nullptr, a), nullptr);
    while (l) l = vx_slist_remove_data(l, l->data);

    // remove_all frees the data as well: the counted blocks come back to where they were.
    const int antes = vx_mem_count();
    vx_slist* d = vx_slist_append(nullptr, vx_strdup("1"));
    d = vx_slist_append(d, vx_strdup("2"));
    EXPECT_EQ(vx_slist_remove_all(d), nullptr);
    EXPECT_EQ(vx_mem_count(), antes);
}

TEST(ListaSimples, SortKeepsEqualElementsInOrder) {
    // Four separate arrays with only two distinct texts. The result is compared by pointer,
    // because comparing texts could not tell x2 from x4 or x1 from x3.
    char x1[] = "b", x2[] = "a", x3[] = "b", x4[] = "a";
    vx_slist* l = nullptr;
    for (char* p : {x1, x2, x3, x4}) l = vx_slist_append(l, p);
    l = vx_slist_sort(l, compareTexts);
    std::vector<char*> ordem;
    for (vx_slist* n = l; n; n = n->next) ordem.push_back(static_cast<char*>(n->data));
    EXPECT_EQ(ordem, (std::vector<char*>{x2, x4, x1, x3}));
    while (l) l = vx_slist_remove_data(l, l->data);
}

TEST(Vetor, InsertRemoveAndIterate) {
    int v1 = 1, v2 = 2, v3 = 3;
    // The vector stores the pointers it is given; the integers stay owned by the test.
    vetor* v = vetor_new();
    EXPECT_EQ(v->capacity, 2);
    EXPECT_EQ(vetor_push(v, &v1), 1);
    EXPECT_EQ(vetor_push(v, &v2), 2);
    EXPECT_EQ(vetor_push(v, &v1), 3);  // grows
    EXPECT_EQ(v->capacity, 4);
    EXPECT_EQ(vetor_insert(v, 3, &v3), 4);  // at the length: appends
    EXPECT_EQ(vetor_get_index(v, 3), &v3);
    EXPECT_EQ(vetor_insert(v, 6, &v3), 4);  // past it: nothing
    // The contents go from v1, v2, v1, v3 to v1, v1, v2, v1, v3. Removing v1 then takes out three
    // entries and leaves v2, v3.
    EXPECT_EQ(vetor_prepend(v, &v1), 5);
    EXPECT_EQ(vetor_remove(v, &v1), 3);  // held three times
    EXPECT_EQ(vetor_length(v), 2);
    EXPECT_EQ(vetor_get_index(v, 0), &v2);
    EXPECT_EQ(vetor_get_index(v, 2), nullptr);
    EXPECT_EQ(vetor_get_index(nullptr, 0), nullptr);
    EXPECT_EQ(vetor_remove_index(v, 0), &v2);
    EXPECT_EQ(vetor_get_index(v, 0), &v3);
    EXPECT_EQ(vetor_remove_index(v, 5), nullptr);
    vetor_push(v, &v1);
    // The vector holds v3, v1 here. The callback answers 1 at index 1 and the iteration yields 1;
    // a callback that answers 0 throughout yields the length, 2, and a null vector yields -1.
    auto paraEm1 = [](vetor*, int, void* item, void*) { return *static_cast<int*>(item) == 1 ? 1 : 0; };
    EXPECT_EQ(vetor_iter(v, paraEm1, nullptr), 1);
    EXPECT_EQ(vetor_iter(v, [](vetor*, int, void*, void*) { return 0; }, nullptr), 2);
    EXPECT_EQ(vetor_iter(nullptr, paraEm1, nullptr), -1);
    EXPECT_EQ(vetor_pop(v), &v1);
    EXPECT_EQ(vetor_pop(nullptr), nullptr);
    EXPECT_EQ(vetor_remove_all(v), 1);
    EXPECT_EQ(vetor_length(v), 0);
    EXPECT_EQ(vetor_resize(v), v->capacity);
    vetor_free(v);
    vetor_free(nullptr);
}

TEST(TextoCrescente, AppendPrependAndGrowth) {
    string* s = string_new(nullptr);
    EXPECT_EQ(string_get_text(s), nullptr);
    // The return value is the capacity, not the length: three characters plus the terminator.
    EXPECT_EQ(string_append(s, "abc"), 4);
    EXPECT_STREQ(string_get_text(s), "abc");
    EXPECT_EQ(s->length, 3);
    EXPECT_EQ(s->capacity, 4);
    // 2 >= 4 - 3: capacity becomes 4 * 2 + 2 * 2.
    EXPECT_EQ(string_append(s, "de"), 12);
    // One more character fits in the 12 bytes already held, so the capacity does not change.
    EXPECT_EQ(string_prepend(s, ">"), 12);
    EXPECT_STREQ(string_get_text(s), ">abcde");
    EXPECT_EQ(string_append(s, nullptr), 0);
    EXPECT_EQ(string_append(nullptr, "x"), 0);
    string_free(s);
    string* t = string_new("xy");
    EXPECT_EQ(t->capacity, 3);
    string_free(t);
    string_free(nullptr);
}

TEST(Ajudantes, EdgeCases) {
    struct Caso {
        const char* texto;
        int max;
        std::vector<std::string> campos;
    };
    const Caso casos[] = {
        {"a;b;c;d", 3, {"a", "b", "c;d"}},
        {"a;b\r\nc;d", 10, {"a", "b", "d"}},
        {"", 4, {""}},
        {"a;;b", 5, {"a", "", "b"}},
    };
    // The tokenizer writes into its input, so every case works on its own copy, and the fields
    // point into that copy. With a limit of 3, the last field keeps the rest, "c;d". A line end
    // closes a field, and what follows it up to the next separator is dropped, which is why "c" is
    // missing from the second case.
    for (const Caso& c : casos) {
        std::string buf = c.texto;
        // Must hold as many pointers as the largest max in the table, which is 10.
        char* campos[10];
        const int n = tokenizer(';', buf.data(), campos, c.max);
        std::vector<std::string> lidos(campos, campos + n);
        EXPECT_EQ(lidos, c.campos) << c.texto;
    }

    EXPECT_EQ(vx_atoll("000123abc"), 123u);
    EXPECT_EQ(vx_atoll(""), 0u);
    EXPECT_EQ(vx_atoll(nullptr), 0u);
    EXPECT_EQ(vx_atoll("18446744073709551617"), 1u);  // wraps modulo 2^64

    // Digits and dots pass in any arrangement, and so does an empty text. A sign, a letter or a
    // null pointer does not.
    EXPECT_EQ(isNumber("1.2.3"), 1);
    EXPECT_EQ(isNumber(""), 1);
    EXPECT_EQ(isNumber("-1"), 0);
    EXPECT_EQ(isNumber("12a"), 0);
    EXPECT_EQ(isNumber(nullptr), 0);

    const int antes = vx_mem_count();
    for (const char* hex : {"0A1F", "0a1f", "0A1F7"}) {
        unsigned char* b = hex2bin(hex);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b[0], 10) << hex;
        EXPECT_EQ(b[1], 31) << hex;  // a lower-case second digit reads like an upper-case one
        vx_free(b);
    }
    EXPECT_EQ(hex2bin(nullptr), nullptr);
    EXPECT_EQ(vx_mem_count(), antes);

    char out[32];
    // 'a' (97) * 3 + 'b' (98) * 5 + 'c' * 7 + 'd' * 11 + 'e' * 13 + 'f' (102) * 3
    EXPECT_EQ(vx_encode("abcdef", out), 4);
    // The weights 3, 5, 7, 11, 13 start over at the sixth character. The sum is 4193, whose four
    // digits match the returned length.
    EXPECT_STREQ(out, std::to_string(97 * 3 + 98 * 5 + 99 * 7 + 100 * 11 + 101 * 13 + 102 * 3).c_str());
}

TEST(ResultadoDeConsulta, ValuesByRowAndFieldAndFreeing) {
    const int antes = vx_mem_count();
    auto* r = static_cast<vx_db_result*>(vx_malloc(sizeof(vx_db_result)));
    // Zeroing makes the row list start empty and leaves the unused block pointers null, which
    // vx_db_free_result relies on when it walks them.
    std::memset(r, 0, sizeof *r);
    r->nfields = 2;
    // Two names plus a closing null pointer; the rows below have the same shape.
    r->fields = static_cast<char**>(vx_malloc(3 * sizeof(char*)));
    r->fields[0] = vx_strdup("id");
    r->fields[1] = vx_strdup("nome");
    r->fields[2] = nullptr;
    for (const char* nome : {"Ana", "Bia"}) {
        auto** linha = static_cast<char**>(vx_malloc(3 * sizeof(char*)));
        linha[0] = vx_strdup(nome[0] == 'A' ? "1" : "2");
        linha[1] = vx_strdup(nome);
        linha[2] = nullptr;
        r->rows = vx_slist_append(r->rows, linha);
    }
    // Only the second block is set, so freeing has to cope with a null entry before it.
    r->blocks[1] = vx_malloc(8);
    // Rows count from 0, and the position of the name in fields selects the column: "nome" is
    // column 1. A row past the end or an unknown name gives null.
    EXPECT_STREQ(vx_db_get_value(r, 1, "nome"), "Bia");
    EXPECT_STREQ(vx_db_get_value(r, 0, "id"), "1");
    EXPECT_EQ(vx_db_get_value(r, 2, "nome"), nullptr);
    EXPECT_EQ(vx_db_get_value(r, 0, "outro"), nullptr);
    EXPECT_EQ(vx_db_free_result(r), 0);
    EXPECT_EQ(vx_db_free_result(nullptr), 0);
    EXPECT_EQ(vx_mem_count(), antes);
}
