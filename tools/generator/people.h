#pragma once
#include <QDate>
#include <QString>
#include <random>

namespace qv::tools {

// Made-up people with Brazilian names (accents included, upper case as the
// member window stores them), addresses and CPF numbers that validate.
class People {
public:
    explicit People(std::uint64_t seed)
        : rng_(seed)
    {
    }

    struct Person {
        QString nome;
        QString sexo;
        QString cpf; // 000.000.000-00
        QString endereco;
        QString bairro;
        QString cidade;
        QString estado;
        QString cep;
        QString telefone; // digits only: "021" and 8 digits
        QString celular; // "021" and 9 digits
        QString email;
        QDate nascimento;
    };
    Person next(const QDate& today);

    std::mt19937_64& rng() { return rng_; }
    int uniform(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

private:
    QString cpf();
    std::mt19937_64 rng_;
};

} // namespace qv::tools
