'use strict';
// The GraphQL schema and its resolvers.
const { buildSchema, GraphQLError } = require('graphql');

const SDL = `
"Any JSON value; used for error tables and token payloads."
scalar JSON

type Query {
  "Every article, in random order."
  ArticlesRand: [Article]
  "The articles of one room type, in random order."
  FilterAricle(collection: String): [Article]
  "A store's articles of one room type (all of them without a room type)."
  Articles(id: ID, collection: String): [Article]
  "The signed-in user."
  me: User
  "Stores matching a search text, nearest first."
  stors(search: String, lonUser: String, latUser: String): [Store]
  "A list with the one store, empty when there is none."
  OneStore(id: ID): [Store]
}

type Mutation {
  tokenAuth(email: String, password: String): TokenAuthResult
  register(email: String, username: String, password1: String, password2: String, fullName: String, phone: String): RegisterResult
  sendPasswordResetEmail(email: String): PasswordResetResult
  refreshToken(refreshToken: String): RefreshResult
  addStore(description: String, name: String, emailStore: String, location: String, latStore: String, lonStore: String, ownerId: ID, phone: String, image: String): AddStoreResult
  AddArticles(ArArticle: String, colors: [String], StoreOwnerId: ID, userid: ID, name: String, collection: String, price: String, description: String, imageArticle: [String]): AddArticlesResult
  DeletArticle(id: ID): DeleteArticleResult
}

type User {
  pk: Int
  fullName: String
  email: String
  username: String
  phone: String
  verified: Boolean
  storeSet: [Store]
}

type Seller {
  pk: Int
  fullName: String
}

type Store {
  id: ID
  name: String
  description: String
  "Absolute URL of the store's picture; empty when it has none."
  image: String
  phone: String
  location: String
  emailStore: String
  latStore: String
  lonStore: String
  owner: Seller
  articlesSet: [Article]
}

type Article {
  id: ID
  name: String
  price: String
  description: String
  "Absolute URLs of the pictures; the first is the thumbnail."
  imageArticle: [String]
  "Absolute URL of the GLB model, or the text given when the article has none."
  ArArticle: String
  colors: [String]
  collection: String
  StoreOwner: Store
}

type TokenAuthResult {
  success: Boolean
  errors: JSON
  token: String
  refreshToken: String
  user: User
}

type RegisterResult {
  success: Boolean
  errors: JSON
}

type PasswordResetResult {
  success: Boolean
  errors: JSON
}

type RefreshResult {
  success: Boolean
  errors: JSON
  token: String
  refreshToken: String
  payload: JSON
}

type AddStoreResult {
  success: Boolean
  errors: JSON
  store: Store
}

type AddArticlesResult {
  success: Boolean
  errors: JSON
  Articles: Article
}

type DeleteArticleResult {
  ok: Boolean
  errors: JSON
}
`;

/** Errors whose message is meant for the client; any other error is reported as internal. */
class PublicError extends GraphQLError {}

function requireUser(context) {
  if (!context.user) throw new PublicError('Authentication required');
  return context.user;
}

function resolvers(app) {
  const { marketplace, accounts } = app;
  const url = (folder, file) => `${app.baseUrl()}/${folder}/${file}`;
  return {
    Query: {
      ArticlesRand: () => marketplace.feed(),
      FilterAricle: (_, { collection }) => marketplace.byRoomType(collection),
      Articles: (_, { id, collection }) => marketplace.storeArticles(id, collection),
      me: (_, __, context) => requireUser(context),
      stors: (_, args) => marketplace.searchStores(args),
      OneStore: (_, { id }) => {
        const store = marketplace.store(id);
        return store ? [store] : [];
      },
    },
    Mutation: {
      tokenAuth: (_, args) => accounts.tokenAuth(args),
      register: (_, args) => accounts.register(args),
      sendPasswordResetEmail: (_, { email }) => accounts.sendPasswordResetEmail(email),
      refreshToken: (_, { refreshToken }) => accounts.refresh(refreshToken),
      addStore: (_, args, context) => marketplace.addStore(context.user, args),
      AddArticles: (_, args, context) => marketplace.addArticle(context.user, args),
      DeletArticle: (_, { id }, context) => marketplace.deleteArticle(context.user, id),
    },
    User: {
      pk: (u) => u.id,
      fullName: (u) => u.full_name,
      verified: (u) => Boolean(u.verified),
      storeSet: (u) => marketplace.storesOf(u.id),
    },
    Seller: {
      pk: (u) => u.id,
      fullName: (u) => u.full_name,
    },
    Store: {
      image: (s) => (s.image_file ? url('media', s.image_file) : ''),
      emailStore: (s) => s.email,
      latStore: (s) => s.lat_text,
      lonStore: (s) => s.lon_text,
      owner: (s) => accounts.userById(s.owner_id),
      articlesSet: (s) => marketplace.storeArticles(s.id, null),
    },
    Article: {
      imageArticle: (a) => marketplace.pictures(a.id).map((file) => url('media', file)),
      ArArticle: (a) => (a.model_file ? url('models', a.model_file) : a.ar_text),
      colors: (a) => JSON.parse(a.colors_json),
      StoreOwner: (a) => marketplace.store(a.store_id),
    },
  };
}

function makeSchema(app) {
  const schema = buildSchema(SDL);
  for (const [typeName, fields] of Object.entries(resolvers(app))) {
    const type = schema.getType(typeName);
    for (const [fieldName, resolve] of Object.entries(fields)) {
      const field = type.getFields()[fieldName];
      if (!field) throw new Error(`no field ${typeName}.${fieldName}`);
      field.resolve = resolve;
    }
  }
  return schema;
}

module.exports = { makeSchema, PublicError, SDL };
