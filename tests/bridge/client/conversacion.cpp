#include "conversacion.h"

#include <charconv>

namespace bdcc {

namespace {

// What a service entry of the command board holds.
constexpr std::size_t kMaxNombreServicio = 63;

}  // namespace

bool lee_entero(const std::string& s, std::int32_t* v) {
  if (s.empty()) return false;
  const bool negativo = s[0] == '-';
  const char* b = s.data() + ((negativo || s[0] == '+') ? 1 : 0);
  const char* e = s.data() + s.size();
  if (b == e) return false;
  std::uint64_t x = 0;
  auto r = std::from_chars(b, e, x);
  if (r.ec != std::errc() || r.ptr != e) return false;
  if (negativo ? x > 0x80000000ull : x > 0x7FFFFFFFull) return false;
  *v = negativo ? static_cast<std::int32_t>(-static_cast<std::int64_t>(x)) : static_cast<std::int32_t>(x);
  return true;
}

namespace {

bool lee_argumento(const std::string& a, Argumento* out, std::string* error) {
  if (a.size() >= 2 && a[0] == '$') {
    out->clase = Argumento::kReferencia;
    out->texto = a.substr(1);
    return true;
  }
  if (a.rfind("L:", 0) == 0) {
    out->clase = Argumento::kLong;
    if (lee_entero(a.substr(2), &out->l)) return true;
    *error = "bad 32-bit integer in '" + a + "'";
    return false;
  }
  if (a.rfind("T:", 0) == 0) {
    out->clase = Argumento::kTexto;
    out->texto = a.substr(2);
    return true;
  }
  if (a.rfind("B:", 0) == 0) {
    out->clase = Argumento::kEnteros;
    const std::string lista = a.substr(2);
    std::size_t i = 0;
    while (i < lista.size()) {
      std::size_t j = lista.find(',', i);
      if (j == std::string::npos) j = lista.size();
      std::int32_t v;
      if (!lee_entero(lista.substr(i, j - i), &v)) {
        *error = "bad 32-bit integer list in '" + a + "'";
        return false;
      }
      out->enteros.push_back(v);
      i = j + 1;
      if (j + 1 == lista.size()) {
        *error = "bad 32-bit integer list in '" + a + "'";
        return false;
      }
    }
    return true;
  }
  *error = "input '" + a + "' is not L:<int>, T:<text>, B:<int>,... or $name";
  return false;
}

}  // namespace

bool lee_conversacion(const std::vector<std::string>& args, Conversacion* c, std::string* error) {
  if (args.size() < 2 || args[0] == "--" || args[1] == "--") {
    *error = "usage: bdcclient LIBRARY SERVICE -- CMD ARG... -- CMD ARG... ...";
    return false;
  }
  c->libreria = args[0];
  c->servicio = args[1];
  if (c->servicio.empty()) {
    *error = "the service name is empty";
    return false;
  }
  if (c->servicio.size() > kMaxNombreServicio) {
    *error = "the service name has more than " + std::to_string(kMaxNombreServicio) + " characters";
    return false;
  }
  std::size_t i = 2;
  if (i < args.size() && args[i] != "--") {
    *error = "expected '--' before '" + args[i] + "'";
    return false;
  }
  while (i < args.size()) {
    ++i;  // the "--"
    if (i >= args.size() || args[i] == "--") {
      *error = "a '--' is not followed by a command number";
      return false;
    }
    Paso p;
    if (!lee_entero(args[i], &p.cmd)) {
      *error = "bad command number '" + args[i] + "'";
      return false;
    }
    for (++i; i < args.size() && args[i] != "--"; ++i) {
      Argumento a;
      if (!lee_argumento(args[i], &a, error)) return false;
      p.args.push_back(std::move(a));
    }
    c->pasos.push_back(std::move(p));
  }
  return true;
}

bool resuelve(const Paso& paso, const std::map<std::string, Valor>& salidas,
              std::vector<Valor>* entrada, std::string* error) {
  entrada->clear();
  for (std::size_t k = 0; k < paso.args.size(); ++k) {
    const Argumento& a = paso.args[k];
    std::string nombre = "p" + std::to_string(k);
    switch (a.clase) {
      case Argumento::kLong:
        entrada->push_back(Valor::Long(nombre, a.l));
        break;
      case Argumento::kTexto:
        entrada->push_back(Valor::Cadena(nombre, a.texto));
        break;
      case Argumento::kEnteros:
        entrada->push_back(Valor::Enteros(nombre, a.enteros));
        break;
      case Argumento::kReferencia: {
        auto it = salidas.find(a.texto);
        if (it == salidas.end()) {
          *error = "no earlier command produced an output named '" + a.texto + "'";
          return false;
        }
        if (it->second.tipo == kDouble) {
          *error = "output '" + a.texto + "' is a double and cannot be an input";
          return false;
        }
        Valor v = it->second;
        v.nombre = nombre;
        entrada->push_back(std::move(v));
        break;
      }
    }
  }
  return true;
}

}  // namespace bdcc
