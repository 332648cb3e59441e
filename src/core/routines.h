#pragma once
#include <QDate>
#include <QString>

// The small shared routines every window calls, under the names the whole
// system knows them by.

QDate DATA_VALIDA(quint16 year, quint16 month, quint16 day);
QDate SUBTRAI_MESES(int months, bool keepDay, const QDate& date);
int CONTA_MESES(const QDate& first, const QDate& last);
int CALCULA_IDADE(const QDate& birth);
bool ANO_BISSEXTO(int year);
int DIAS_DO_MES(int year, int month);
QString DOIS_DIGITOS(int n);
QString RETIRA_ACENTOS(const QString& text);
void ALINHA_TEXTO(QString& text, int width, const QString& side);
bool ALINHA_DIREITA(QString& text, int width);
QString PONTO_PARA_VIRGULA(const QString& text);
double TRUNCA_DECIMAIS(int decimals, double value);
double PERCENTUAL(int part, int whole);
double ARREDONDA(int decimals, double value);
bool VALIDA_CPF(const QString& cpf);
QString FORMATA_CPF(const QString& cpf);
QString LIMPA_CPF(const QString& cpf);
// The digits of a text, as a masked phone or code is stored.
QString digitsOf(const QString& text);
bool VALIDA_EMAIL(const QString& address);
