/*
 * Splits a form or query text into an array of alternating names and values, cutting and decoding
 * it in place, so the text must outlive the array.
 */
#include "query_params.h"

#include "vx_log.h"
#include "vx_util.h"

#include <cstring>

char* query_decode(char* text) {
    if (!text) return text;
    char* out = text;
    for (char* in = text; *in;) {
        // The checks run left to right, so a text ending in "%" is not read past its zero byte.
        // "a%2Bb" gives "a+b", while "%zz" stays as it is.
        if (*in == '%' && in[1] && in[2] && vx_hex_value(in[1]) >= 0 && vx_hex_value(in[2]) >= 0) {
            *out++ = static_cast<char>(vx_hex_value(in[1]) * 16 + vx_hex_value(in[2]));
            in += 3;
        } else if (*in == '+') {
            *out++ = ' ';
            ++in;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
    return text;
}

param_list tokenizer_params(char* text) {
    int room = 20;
    int n = 0;
    auto* list = static_cast<char**>(vx_malloc(sizeof(char*) * room));
    if (text) {
        char* piece = text;
        for (char* p = text;; ++p) {
            const bool end = *p == '\0' || *p == '\r' || *p == '\n';
            if (!end && *p != '=' && *p != '&') continue;
            *p = '\0';
            // Room for this piece and two closing nulls: at n = 18 the sum 21 exceeds 20, and the
            // array doubles.
            if (n + 3 > room) {
                auto* bigger = static_cast<char**>(vx_malloc(sizeof(char*) * room * 2));
                std::memcpy(bigger, list, sizeof(char*) * n);
                vx_free(list);
                list = bigger;
                room *= 2;
            }
            list[n++] = query_decode(piece);
            if (end) break;
            piece = p + 1;
        }
    }
    list[n] = nullptr;
    list[n + 1] = nullptr;
    return list;
}
