// Tests of the stand-in host's HTTP client: the response parser on its own,
// and whole fetches against the local test server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "http.h"
#include "platform/process.h"
#include "servidor_prueba.h"

namespace fs = std::filesystem;

namespace {

using druvhost::AnalizadorRespuesta;
using druvhost::RespuestaHttp;
using Estado = AnalizadorRespuesta::Estado;

// The outcome of one parser run: the state it stopped in, the bytes the sink received and the
// announced length, which is -1 when the header gave none.
struct Analisis {
  Estado estado;
  std::string cuerpo;
  long long esperados;
};

// Feeds `bytes` in pieces of `paso` and then closes the connection when
// `cierra`.
Analisis analiza(const std::string& bytes, std::size_t paso, bool cierra) {
  std::string cuerpo;
  // The sink writes into the local `cuerpo` by reference, so `cuerpo` is declared first and
  // outlives the parser. It accepts all bytes, so an Error state comes from the response or the
  // bound of 1 << 20 (1048576) bytes, not from the sink.
  AnalizadorRespuesta a(
      [&](const char* d, std::size_t n) {
        cuerpo.append(d, n);
        return true;
      },
      1 << 20);
  // `paso` must be above zero or the loop would not advance. The result of `alimenta` is ignored
  // on purpose: feeding goes on after Completa or Error, so a parser that left its final state on
  // later bytes would fail the cases. With "hello", length 2 and step 1, the last three bytes
  // arrive after completion.
  for (std::size_t i = 0; i < bytes.size(); i += paso)
    a.alimenta(bytes.data() + i, std::min(paso, bytes.size() - i));
  // For a body with neither length nor chunks the close is the only end mark; for the others it
  // must leave an unfinished state as it is.
  if (cierra) a.fin_de_conexion();
  return {a.estado(), cuerpo, a.esperados()};
}

// A table of raw responses, each with the state and body it must lead to. The cases that end in
// Estado::Cuerpo are those cut off by a close: the parser does not call them Completa, which is
// what lets a caller tell a truncated body from a whole one.
TEST(AnalizadorRespuesta, DelimitsBodiesInEveryFraming) {
  struct Case {
    const char* nombre;
    std::string bytes;
    bool cierra;
    Estado estado;
    std::string cuerpo;
  } cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, Estado::Completa, "hello"},
      {"length, extra bytes ignored", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", false,
       Estado::Completa, "he"},
      {"length, closed early", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", true,
       Estado::Cuerpo, "hello"},
      {"length zero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, Estado::Completa, ""},
      {"bare LF lines", "HTTP/1.1 200 OK\nContent-Length: 3\n\nabc", false, Estado::Completa, "abc"},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n"
                  "1\r\n!\r\n0\r\nTrailer: 1\r\n\r\n",
       false, Estado::Completa, "hello!"},
      {"chunked wins over length", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n"
                                   "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       false, Estado::Completa, "abc"},
      {"chunked, closed before the last chunk",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", true, Estado::Cuerpo, "hel"},
      {"chunked, closed before the trailer end",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n", true, Estado::Cuerpo, "a"},
      {"until close", "HTTP/1.1 200 OK\r\n\r\nall of it", true, Estado::Completa, "all of it"},
      {"interim 100 first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nz",
       false, Estado::Completa, "z"},
      {"no body for 304", "HTTP/1.1 304 Not Modified\r\nContent-Length: 7\r\n\r\n", false,
       Estado::Completa, ""},
      {"bad status line", "HTTP/2 200\r\n\r\n", false, Estado::Error, ""},
      {"not HTTP", "garbage\r\n\r\n", false, Estado::Error, ""},
      {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n", false, Estado::Error, ""},
      {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
       false, Estado::Error, ""},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
       Estado::Error, ""},
      {"chunk longer than said",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n0\r\n\r\n", false,
       Estado::Error, "a"},
      {"unknown coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", false, Estado::Error, ""},
      {"header line without colon", "HTTP/1.1 200 OK\r\nbroken\r\n\r\n", false, Estado::Error, ""},
  };
  for (const Case& c : cases) {
    // Whole, and byte by byte: the framing must not depend on the pieces.
    for (std::size_t paso : {std::size_t{100000}, std::size_t{1}}) {
      // Step 100000 exceeds the length of each response, so it arrives in one call; step 1 splits
      // line ends, chunk sizes and header names across calls.
      Analisis a = analiza(c.bytes, paso, c.cierra);
      EXPECT_EQ(a.estado, c.estado) << c.nombre << " step " << paso;
      // The body is compared for Error cases too, since bytes delivered before the fault stay with
      // the sink: a chunk of size 1 holding "ab" delivers "a", then fails on "b", where the line
      // end belongs.
      EXPECT_EQ(a.cuerpo, c.cuerpo) << c.nombre << " step " << paso;
    }
  }
}

TEST(AnalizadorRespuesta, BoundsHeaderAndBody) {
  // The header has no closing blank line, so without a limit on gathered header bytes the parser
  // would just wait for more and remain in Estado::Cabecera.
  std::string enorme = "HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'a');
  EXPECT_EQ(analiza(enorme, 4096, false).estado, Estado::Error);
  std::string grande = "HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\n\r\n" + std::string(2000000, 'b');
  EXPECT_EQ(analiza(grande, 65536, false).estado, Estado::Error);  // over the 1 MB bound
}

// `d` is reused across the calls, so the checks also show that a successful parse replaces old
// values: the port goes from 8080 back to the default 80, and the path from "/a%20b" back to "/".
TEST(Direccion, ParsesAndResolves) {
  druvhost::Direccion d;
  std::string error;
  ASSERT_TRUE(druvhost::analiza_url("http://127.0.0.1:8080/versiones/2019/druv2019b/idiomas.txt", d, &error));
  EXPECT_EQ(d.servidor, "127.0.0.1");
  EXPECT_EQ(d.puerto, 8080);
  EXPECT_EQ(d.ruta, "/versiones/2019/druv2019b/idiomas.txt");
  // One address covers four rules: the scheme matches in any case, the brackets of an IPv6 host
  // are dropped, a blank in the path becomes %20 and the fragment is not kept.
  ASSERT_TRUE(druvhost::analiza_url("HTTP://[::1]/a b#frag", d, &error));
  EXPECT_EQ(d.servidor, "::1");
  EXPECT_EQ(d.puerto, 80);
  EXPECT_EQ(d.ruta, "/a%20b");
  ASSERT_TRUE(druvhost::analiza_url("http://localhost", d, &error));
  EXPECT_EQ(d.ruta, "/");
  // Ports must lie in 1 to 65535 with digits only. A blank is refused in the host, though it is
  // escaped in the path.
  for (const char* malo : {"https://127.0.0.1/", "ftp://x/", "http://", "http://:80/",
                           "http://h:0/", "http://h:70000/", "http://h:8x/", "http://u@h/",
                           "http://h/a\nb", "http://h o/", "127.0.0.1/x"})
    EXPECT_FALSE(druvhost::analiza_url(malo, d, &error)) << malo;

  druvhost::Direccion base, r;
  ASSERT_TRUE(druvhost::analiza_url("http://127.0.0.1:9/a/b/c.txt?q=1", base, &error));
  // A relative name replaces what follows the last slash of the base path, query included:
  // "/a/b/c.txt?q=1" with "d.txt" gives "/a/b/d.txt". A target starting with "//" brings its own
  // host and port and keeps only the scheme.
  struct Case {
    const char* ubicacion;
    const char* resultado;
  } cases[] = {{"/x", "http://127.0.0.1:9/x"},
               {"d.txt", "http://127.0.0.1:9/a/b/d.txt"},
               {"http://localhost:10/y", "http://localhost:10/y"},
               {"//127.0.0.2:11/z", "http://127.0.0.2:11/z"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(druvhost::resuelve_ubicacion(base, c.ubicacion, r, &error)) << c.ubicacion;
    EXPECT_EQ(r.texto(), c.resultado);
  }
  EXPECT_FALSE(druvhost::resuelve_ubicacion(base, "  ", r, &error));
  EXPECT_FALSE(druvhost::resuelve_ubicacion(base, "https://x/", r, &error));
}

// A served folder with one file, a server over it stopped at the end.
class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name make the folder unique, so tests running in parallel do not delete
    // each other's files.
    raiz_ = fs::temp_directory_path() /
            ("druvhost_http_" + std::to_string(plat::process_id()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(raiz_);
    fs::create_directories(raiz_ / "d");
    datos_.resize(300000);
    // Varied bytes (0, 16, 32, 49, ...) make lost, repeated or reordered pieces show up in the
    // comparison, which a constant fill would reveal only by its length.
    for (std::size_t i = 0; i < datos_.size(); ++i) datos_[i] = static_cast<char>((i * 131) >> 3);
    // The stream is a temporary: it is closed, and the file fully written, at the end of this
    // statement, before a server can read it.
    std::ofstream(raiz_ / "d" / "f.bin", std::ios::binary) << datos_;
    servidor_ = std::make_unique<druvhost::ServidorPrueba>(raiz_.string());
  }
  void TearDown() override {
    // The server goes first, so that it no longer serves from the folder being deleted.
    servidor_.reset();
    fs::remove_all(raiz_);
  }
  // Kept apart from SetUp so that a test can register its special answers before the server
  // starts.
  void arranca() {
    std::string error;
    ASSERT_TRUE(servidor_->arranca(&error)) << error;
  }
  // Clears `cuerpo` first, so one string can serve several fetches in a test without mixing their
  // bodies.
  RespuestaHttp get(const std::string& ruta, std::string& cuerpo, druvhost::OpcionesHttp o = {}) {
    cuerpo.clear();
    return druvhost::http_get(servidor_->url() + ruta, o, [&](const char* d, std::size_t n) {
      cuerpo.append(d, n);
      return true;
    });
  }

  fs::path raiz_;
  std::string datos_;
  std::unique_ptr<druvhost::ServidorPrueba> servidor_;
};

TEST_F(HttpTest, FetchesWholeFilesByLengthAndInChunks) {
  servidor_->fragmentado("/d/f.bin?chunked", 7777);
  arranca();
  for (const char* ruta : {"/d/f.bin", "/d/f.bin?chunked"}) {
    std::string cuerpo;
    RespuestaHttp r = get(ruta, cuerpo);
    EXPECT_EQ(r.resultado, RespuestaHttp::Resultado::Completa) << ruta << ": " << r.error;
    EXPECT_EQ(r.codigo, 200);
    EXPECT_TRUE(cuerpo == datos_) << ruta;
    // `recibidos` counts body bytes only: 300000 in both framings, without the chunk size lines.
    EXPECT_EQ(r.recibidos, static_cast<long long>(datos_.size()));
  }
}

TEST_F(HttpTest, AnEarlyCloseIsIncompleteNeverComplete) {
  servidor_->corta_tras("/d/f.bin", 100000);
  arranca();
  std::string cuerpo;
  RespuestaHttp r = get("/d/f.bin", cuerpo);
  EXPECT_EQ(r.resultado, RespuestaHttp::Resultado::Incompleta);
  EXPECT_EQ(r.recibidos, 100000);
  EXPECT_EQ(r.esperados, static_cast<long long>(datos_.size()));
  EXPECT_NE(r.error.find("incomplete"), std::string::npos) << r.error;
}

TEST_F(HttpTest, FollowsAFewRedirectsAndNoMore) {
  servidor_->redirige("/uno", "/dos", 301);
  // The target is relative: it resolves against the folder of "/dos", which is "/", and so leads
  // to "/d/f.bin".
  servidor_->redirige("/dos", "d/f.bin", 307);
  servidor_->redirige("/bucle", "/bucle");
  arranca();
  std::string cuerpo;
  RespuestaHttp r = get("/uno", cuerpo);
  EXPECT_EQ(r.resultado, RespuestaHttp::Resultado::Completa) << r.error;
  EXPECT_TRUE(cuerpo == datos_);
  EXPECT_EQ(r.url_final, servidor_->url() + "/d/f.bin");

  r = get("/bucle", cuerpo);
  EXPECT_EQ(r.resultado, RespuestaHttp::Resultado::Fallo);
  EXPECT_NE(r.error.find("too many redirects"), std::string::npos) << r.error;
  // One first request and five redirects followed.
  int bucles = 0;
  // The count comes from the server's own record of requests, so it shows what the client really
  // sent, not just what it reported.
  for (const std::string& p : servidor_->peticiones()) bucles += p == "/bucle";
  EXPECT_EQ(bucles, 6);
}

TEST_F(HttpTest, FailuresSayWhy) {
  servidor_->responde("/error", 500);
  servidor_->responde("/pagina", 404, 100000);  // a page far over the bound below
  servidor_->calla("/mudo");
  servidor_->gotea("/d/f.bin?goteo", 50);
  // Announces a length beyond 32 bits, so the refusal must come from the header and the number
  // must survive in the message.
  servidor_->genera("/enorme", 10, 10'000'000'000LL);
  // No announced length here (-1): the bound of 1048576 can only be noticed while counting the 2
  // MB as they arrive.
  servidor_->genera("/sin_fin", 2LL << 20, -1);
  arranca();
  std::string cuerpo;
  druvhost::OpcionesHttp rapido;
  // Two separate limits: "/mudo" sends nothing and runs into the 300 ms wait, while the drip keeps
  // renewing that wait and is ended by the 500 ms rate window.
  rapido.espera_datos_ms = 300;
  rapido.ventana_ritmo_ms = 500;
  rapido.max_cuerpo = 1 << 20;
  struct Case {
    std::string url;
    RespuestaHttp::Resultado resultado;
    const char* motivo;
  } cases[] = {
      {servidor_->url() + "/no/such/file", RespuestaHttp::Resultado::Fallo, "HTTP 404"},
      {servidor_->url() + "/error", RespuestaHttp::Resultado::Fallo, "HTTP 500"},
      {servidor_->url() + "/pagina", RespuestaHttp::Resultado::Fallo, "HTTP 404 Test"},
      {servidor_->url() + "/d/f.bin?goteo", RespuestaHttp::Resultado::Incompleta,
       "fewer than 1024 bytes in 500 ms"},
      {servidor_->url() + "/enorme", RespuestaHttp::Resultado::Fallo,
       "too large: 10000000000 bytes announced, at most 1048576"},
      {servidor_->url() + "/sin_fin", RespuestaHttp::Resultado::Fallo, "too large: more than 1048576 bytes"},
      {servidor_->url() + "/mudo", RespuestaHttp::Resultado::Fallo, "no data for 300 ms"},
      {"http://192.0.2.1/x", RespuestaHttp::Resultado::Fallo, "loopback"},
      {"https://127.0.0.1/x", RespuestaHttp::Resultado::Fallo, "only http://"},
  };
  for (const Case& c : cases) {
    RespuestaHttp r = druvhost::http_get(c.url, rapido, [&](const char* d, std::size_t n) {
      cuerpo.append(d, n);
      return true;
    });
    EXPECT_EQ(r.resultado, c.resultado) << c.url;
    EXPECT_NE(r.error.find(c.motivo), std::string::npos) << c.url << " -> " << r.error;
    // The page of an error answer never reaches the sink.
    if (r.codigo != 200) EXPECT_TRUE(cuerpo.empty()) << c.url;
    // The string is shared by all cases: "/sin_fin" may leave bytes in it, and the next case,
    // "/mudo", expects it empty.
    cuerpo.clear();
  }

  // A server that stops: refused, not hanging.
  std::string url = servidor_->url() + "/d/f.bin";
  servidor_->para();
  // An empty sink will do, because the connection fails before there is a body byte to hand over.
  RespuestaHttp r = druvhost::http_get(url, rapido, nullptr);
  EXPECT_EQ(r.resultado, RespuestaHttp::Resultado::Fallo);
  EXPECT_NE(r.error.find("cannot connect"), std::string::npos) << r.error;
}

TEST_F(HttpTest, AStalledBodyIsIncomplete) {
  // The server sends part of the body and then says nothing more.
  servidor_->calla_tras("/d/f.bin", 1000);
  arranca();
  druvhost::OpcionesHttp o;
  // The rate window keeps its default of 30000 ms, so it is the 300 ms wait for data that ends
  // this fetch.
  o.espera_datos_ms = 300;
  std::string cuerpo;
  RespuestaHttp r = get("/d/f.bin", cuerpo, o);
  EXPECT_EQ(r.resultado, RespuestaHttp::Resultado::Incompleta);
  // The bytes received before the stall stay with the sink, so a caller must go by `resultado`,
  // not by having data.
  EXPECT_EQ(cuerpo, datos_.substr(0, 1000));
}

}  // namespace
