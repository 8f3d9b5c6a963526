// bdcclient's command line and the client's container bytes.
#include <gtest/gtest.h>

#include "comdat_bytes.h"
#include "conversacion.h"

namespace bdcc {
namespace {

// Covers the path of a bdcclient run without a server: an argument vector is parsed into a
// library, a service and steps, references in a step are resolved against a map of earlier
// outputs, and values become container bytes and return. lee_conversacion and resuelve report
// failure by returning false with a text in err. The container tests pair codifica with
// decodifica, and also build bytes by hand where codifica would not write them. Cut or malformed
// input has to be refused without losing the values read before the damage.
TEST(Conversacion, ParsesStepsAndInputs) {
  Conversacion c;
  std::string err;
  ASSERT_TRUE(lee_conversacion({"lib.so", "svc", "--", "204", "--", "212", "T:ABPH.1$", "--",
                                "219", "$hConc", "B:4,-2,-1,2147483647", "--", "231", "L:7",
                                "T:", "B:"},
                               &c, &err))
      << err;
  EXPECT_EQ(c.libreria, "lib.so");
  EXPECT_EQ(c.servicio, "svc");
  ASSERT_EQ(c.pasos.size(), 4u);
  EXPECT_EQ(c.pasos[0].cmd, 204);
  EXPECT_TRUE(c.pasos[0].args.empty());
  EXPECT_EQ(c.pasos[1].args[0].clase, Argumento::kTexto);
  // The dollar sign ends the argument here and stays in the text; only a leading one, as in
  // "$hConc", makes a reference, and that one is dropped from the stored name.
  EXPECT_EQ(c.pasos[1].args[0].texto, "ABPH.1$");
  EXPECT_EQ(c.pasos[2].args[0].clase, Argumento::kReferencia);
  EXPECT_EQ(c.pasos[2].args[0].texto, "hConc");
  EXPECT_EQ(c.pasos[2].args[1].enteros, (std::vector<std::int32_t>{4, -2, -1, 2147483647}));
  EXPECT_EQ(c.pasos[3].args[0].l, 7);
  // An empty "T:" is a valid empty text and an empty "B:" a valid empty list, whereas an empty
  // "L:" is refused in the next test.
  EXPECT_EQ(c.pasos[3].args[1].texto, "");
  EXPECT_TRUE(c.pasos[3].args[2].enteros.empty());

  Conversacion vacia;
  EXPECT_TRUE(lee_conversacion({"lib.so", "svc"}, &vacia, &err));
  EXPECT_TRUE(vacia.pasos.empty());
}

TEST(Conversacion, RejectsMalformedLines) {
  // The numeric cases sit just outside a signed 32-bit long. 2147483648 is one above the maximum
  // and -2147483649 one below the minimum, while 4294967296 would turn into 0 if it were cut to 32
  // bits. The last two entries show that a service name may be neither empty nor 64 characters
  // long.
  const std::vector<std::vector<std::string>> malas = {
      {},
      {"lib.so"},
      {"lib.so", "--", "204"},
      {"lib.so", "svc", "204"},
      {"lib.so", "svc", "--"},
      {"lib.so", "svc", "--", "--", "204"},
      {"lib.so", "svc", "--", "x204"},
      {"lib.so", "svc", "--", "207", "L:"},
      {"lib.so", "svc", "--", "207", "L:12a"},
      {"lib.so", "svc", "--", "207", "L:4294967296"},
      {"lib.so", "svc", "--", "207", "L:2147483648"},
      {"lib.so", "svc", "--", "207", "L:4294967295"},
      {"lib.so", "svc", "--", "207", "L:-2147483649"},
      {"lib.so", "svc", "--", "210", "B:1,,2"},
      {"lib.so", "svc", "--", "210", "B:1,"},
      {"lib.so", "svc", "--", "210", "B:1,4294967295"},
      {"lib.so", "svc", "--", "212", "ABPH.1$"},
      {"lib.so", "svc", "--", "212", "$"},
      {"lib.so", "", "--", "204"},
      {"lib.so", std::string(64, 's'), "--", "204"},
  };
  for (const auto& m : malas) {
    Conversacion c;
    std::string err;
    EXPECT_FALSE(lee_conversacion(m, &c, &err)) << testing::PrintToString(m);
    EXPECT_FALSE(err.empty());
  }
}

TEST(Conversacion, ReferencesTakeTheLatestOutput) {
  std::map<std::string, Valor> salidas;
  salidas["hConc"] = Valor::Long("hConc", 3);
  salidas["codigo"] = Valor::Cadena("codigo", "ABPH.1aba");
  salidas["precio"] = Valor::Double("precio", 55.12);
  Paso p;
  p.cmd = 231;
  Argumento a;
  a.clase = Argumento::kReferencia;
  a.texto = "hConc";
  p.args.push_back(a);
  a.texto = "codigo";
  p.args.push_back(a);
  std::vector<Valor> in;
  std::string err;
  ASSERT_TRUE(resuelve(p, salidas, &in, &err)) << err;
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[0].tipo, kLong);
  EXPECT_EQ(in[0].l, 3);
  // An input is named after its position in the step, so the output "hConc" arrives as "p0".
  EXPECT_EQ(in[0].nombre, "p0");
  EXPECT_EQ(in[1].tipo, kCadena);
  EXPECT_EQ(std::string(in[1].bytes.begin(), in[1].bytes.end()), "ABPH.1aba");

  // "precio" exists but is a double, which cannot be passed on as an input; "ninguno" is not in
  // the map at all. The argument keeps its reference class from above, so just its name changes.
  for (const char* nombre : {"precio", "ninguno"}) {
    Paso q;
    a.texto = nombre;
    q.args.push_back(a);
    EXPECT_FALSE(resuelve(q, salidas, &in, &err)) << nombre;
  }
}

TEST(ComdatBytes, ExactBytesAndRoundTrip) {
  // The 20-byte container of one long "resultado" = 1.
  const std::vector<std::uint8_t> esperado = {1, 0, 0, 0, 3, 10, 'r', 'e', 's', 'u', 'l',
                                              't', 'a', 'd', 'o', 0, 1, 0, 0, 0};
  // The 20 bytes are 4 of count, 1 of type, 1 of name length, 10 of name with its zero, and 4 of
  // value.
  EXPECT_EQ(codifica({Valor::Long("resultado", 1)}), esperado);
  EXPECT_EQ(codifica({}), (std::vector<std::uint8_t>{0, 0, 0, 0}));

  const std::vector<Valor> valores = {Valor::Long("a", -5), Valor::Double("precio", 55.12),
                                      Valor::Cadena("t", "hola"), Valor::CadenaNula("n"),
                                      Valor::Enteros("b", {1, 2}), Valor::Buffer("", {})};
  const auto bytes = codifica(valores);
  std::vector<Valor> leidos;
  std::string err;
  ASSERT_TRUE(decodifica(bytes.data(), bytes.size(), &leidos, &err)) << err;
  ASSERT_EQ(leidos.size(), valores.size());
  std::vector<std::string> vistos;
  // Comparing the shown text checks name, type and content at once. It also keeps a null text
  // apart from a real one, and shows the integers 1 and 2 as their little-endian bytes.
  for (const Valor& v : leidos) vistos.push_back(v.nombre + " = " + muestra(v));
  EXPECT_EQ(vistos, (std::vector<std::string>{"a = L:-5", "precio = D:55.12", "t = T:hola",
                                              "n = T:(null)", "b = B:0100000002000000",
                                              " = B:"}));
}

// The length byte counts the name's zero: a 254-character name is the
// longest; a longer one is cut, never wrapped to 0, and a name field that
// lacks its zero is refused.
TEST(ComdatBytes, NameLengthByteKeepsItsRule) {
  for (std::size_t largo : {254u, 255u, 300u}) {
    const auto bytes = codifica({Valor::Long(std::string(largo, 'n'), 7)});
    // Byte 5 is the length byte, after the 4-byte count and the type. 254 characters and the zero
    // make 255; 255 characters would make 256, which is 0 in one byte.
    ASSERT_EQ(bytes[5], 255) << largo;
    std::vector<Valor> leidos;
    std::string err;
    ASSERT_TRUE(decodifica(bytes.data(), bytes.size(), &leidos, &err)) << err;
    ASSERT_EQ(leidos.size(), 1u);
    EXPECT_EQ(leidos[0].nombre, std::string(254, 'n'));
    EXPECT_EQ(leidos[0].l, 7);
  }
  std::vector<std::uint8_t> sin_cero = {1, 0, 0, 0, 3, 255};
  // All 255 announced name bytes are present and a complete long follows, so the missing zero is
  // the one thing wrong.
  sin_cero.insert(sin_cero.end(), 255, 'n');
  sin_cero.insert(sin_cero.end(), {7, 0, 0, 0});
  std::vector<Valor> leidos;
  std::string err;
  EXPECT_FALSE(decodifica(sin_cero.data(), sin_cero.size(), &leidos, &err));
  EXPECT_TRUE(leidos.empty());
  EXPECT_NE(err.find("zero"), std::string::npos) << err;
}

TEST(ComdatBytes, TruncatedContainersKeepTheCompleteValues) {
  const auto bytes = codifica({Valor::Long("a", 1), Valor::Cadena("texto", "abcdef")});
  // Tries each proper prefix. The first value ends at byte 12 (4 + 1 + 1 + 2 + 4), but the count
  // still announces two, so even a cut exactly there must fail.
  for (std::size_t corte = 0; corte < bytes.size(); ++corte) {
    std::vector<Valor> leidos;
    std::string err;
    EXPECT_FALSE(decodifica(bytes.data(), corte, &leidos, &err)) << corte;
    EXPECT_LE(leidos.size(), 1u);
  }
}

}  // namespace
}  // namespace bdcc
