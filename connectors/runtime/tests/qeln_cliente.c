/* A C program that uses the data-exchange library through qeln.h alone, as an outside
 * caller would. It prints what it sees, one line at a time (flushed: the test reads the
 * lines while the program runs).
 *
 *   qeln_cliente recusa URL
 *   qeln_cliente confia BASE DIR_GOLDEN CLOSED_PORT
 */
#include "qeln.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

static void linha(const char* formato, const char* a, const char* b) {
    printf(formato, a, b);
    fflush(stdout);
}

static void numero(const char* rotulo, int n) {
    printf("%s: %d\n", rotulo, n);
    fflush(stdout);
}

static void tabela(const char* rotulo, result* r) {
    int i, j;
    printf("%s: linhas %d campos %d\n", rotulo, result_count(r), result_getFieldCount(r));
    for (j = 0; j < result_getFieldCount(r); ++j) printf(" [%s]", result_getFieldName(r, j));
    printf("\n");
    for (i = 0; i < result_count(r); ++i) {
        for (j = 0; j < result_getFieldCount(r); ++j) printf(" %s|", result_getValue(r, i, j));
        printf("\n");
    }
    fflush(stdout);
}

static void erro(const char* rotulo, result* r) {
    printf("%s: linhas %d success=%s info=%s message=%s|\n", rotulo, result_count(r),
           result_getErrParam(r, "success"), result_getErrParam(r, "info"), result_getErrParam(r, "message"));
    fflush(stdout);
}

static conn* pagina(const char* base, const char* nome) {
    char texto[256];
    snprintf(texto, sizeof texto, "%s/%s", base, nome);
    return conn_create_url(texto);
}

/* Waits while the send's state is at least `enquanto`. */
static void espera_fim(conn* c, cnab_handle* h, int enquanto) {
    struct timespec pausa = {0, 10 * 1000 * 1000};
    while (cnab_getSendingState(c, h) >= enquanto) nanosleep(&pausa, NULL);
}

static int confia(const char* base, const char* golden, const char* fechada) {
    char ret[512], modelo[512], mala[512];
    conn* c;
    result* r;
    cnab_handle* h;
    int estado;

    linha("versao: %s%s\n", qeln_version(), "");

    c = pagina(base, "dados.php");
    numero("campo cliente", conn_addParam(c, "cliente", "Jos\xe9 da Silva"));
    numero("campo tipo", conn_addParam(c, "tipo", "1&2"));
    numero("campo cliente de novo", conn_addParam(c, "cliente", "Jos\xe9"));
    numero("campo nulo", conn_addParam(c, "x", NULL));
    r = conn_getData(c);
    tabela("dados", r);
    numero("indice cidade", result_getFieldIndex(r, "cidade"));
    linha("erro em tabela: '%s'%s\n", result_getErrParam(r, "success"), "");
    result_close(r);
    conn_close(c);

    c = pagina(base, "objeto.php");
    r = conn_getData(c);
    erro("objeto", r);
    result_close(r);
    conn_close(c);

    c = pagina(base, "vazio.php");
    r = conn_getData(c);
    erro("vazio", r);
    result_close(r);
    conn_close(c);

    c = pagina(base, "texto.php");
    r = conn_getData(c);
    erro("texto", r);
    result_close(r);

    r = result_new();
    numero("coluna a", result_column_add(r, "a"));
    numero("coluna b", result_column_add(r, "b"));
    numero("coluna a de novo", result_column_add(r, "a"));
    result_row_add(r);
    result_row_set_value(r, "b", "2");
    conn_close(c);
    c = pagina(base, "tabela.php");
    {
        result* resposta = conn_sendData(c, r);
        erro("tabela", resposta);
        result_close(resposta);
        /* The data field stays for the next post. */
        resposta = conn_getData(c);
        result_close(resposta);
    }
    result_close(r);
    conn_close(c);

    snprintf(ret, sizeof ret, "%s/retorno_cnab400.ret", golden);
    snprintf(modelo, sizeof modelo, "%s/retorno_cnab400_modelo.json", golden);
    snprintf(mala, sizeof mala, "%s/mala_qeln.csv", golden);
    h = cnab_importFile(ret, modelo);
    numero("globais", cnab_getGlobalCount(h));
    linha("global 0: %s = %s\n", cnab_getGlobalName(h, 0), cnab_getGlobalValue(h, 0));
    linha("global 1: %s = %s\n", cnab_getGlobalName(h, 1), cnab_getGlobalValue(h, 1));
    linha("global 2: '%s' = '%s'\n", cnab_getGlobalName(h, 2), cnab_getGlobalValue(h, 2));
    numero("mala", cnab_addMailing(h, mala, ';', "nosso_numero"));
    tabela("registros", cnab_getRecords(h));
    linha("resposta antes: '%s'%s\n", cnab_getResponseParam(h, "success"), "");

    c = pagina(base, "cnab.php");
    conn_addParam(c, "lote", "7");
    numero("envio", conn_sendCNAB(c, h));
    linha("resposta: success=%s n=%s\n", cnab_getResponseParam(h, "success"), cnab_getResponseParam(h, "n"));
    conn_close(c);

    c = pagina(base, "texto.php");
    numero("envio texto", conn_sendCNAB(c, h));
    linha("resposta: success=%s info=%s\n", cnab_getResponseParam(h, "success"), cnab_getResponseParam(h, "info"));
    conn_close(c);

    c = pagina(base, "lento.php");
    numero("fundo", conn_sendCNAB_background(c, h));
    numero("fundo de novo", conn_sendCNAB_background(c, h));
    /* The page holds its reply until the test has read this line. */
    numero("estado", cnab_getSendingState(c, h));
    espera_fim(c, h, 2);
    estado = cnab_getSendingState(c, h);
    linha("estado depois: %s%s\n", estado == 1 || estado == 0 ? "1 ou 0" : "outro", "");
    linha("resposta: success=%s n=%s\n", cnab_getResponseParam(h, "success"), cnab_getResponseParam(h, "n"));
    /* Listed until the list lets it go; then the handle may be sent again. */
    espera_fim(c, h, 1);
    numero("fundo outra vez", conn_sendCNAB_background(c, h));
    linha("fechando%s%s\n", "", "");
    conn_close(c);
    linha("resposta: success=%s n=%s\n", cnab_getResponseParam(h, "success"), cnab_getResponseParam(h, "n"));

    c = conn_create("127.0.0.1", fechada, "nada.php");
    numero("envio sem servidor", conn_sendCNAB(c, h));
    conn_close(c);
    cnab_close(h);

    {
        char* lista[] = {"a", "1", "b", "2", NULL};
        linha("param: %s %s|\n", qeln_getParam(lista, "b"), qeln_getParam(lista, "c"));
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "recusa") == 0) {
        conn* c = conn_create_url(argv[2]);
        result* r = conn_getData(c);
        erro("recusa", r);
        result_close(r);
        conn_close(c);
        return 0;
    }
    if (argc == 5 && strcmp(argv[1], "confia") == 0) return confia(argv[2], argv[3], argv[4]);
    fprintf(stderr, "uso: %s recusa URL | confia BASE GOLDEN PORTA_FECHADA\n", argv[0]);
    return 2;
}
